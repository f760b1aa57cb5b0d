/*
 * Runs the groats analysis: a two-level particle map of the colour picture is scanned, and a
 * GroatsSink receives each particle's fill runs and then its kept contour. The sink adds up dark
 * cells while runs arrive and reads that count when the particle is kept, so a particle's runs
 * must come before its kept call. Each kept particle with two or more points is measured at once.
 * When pictures are wanted, the sink also paints fills, the chord and the number. After the scan,
 * every stored contour is painted over in the line colour, and the rows and label positions become
 * the result.
 */
#include "analysis/groats_analysis.h"

#include "analysis/box_chord.h"
#include "analysis/contour_store.h"
#include "analysis/kernel_contour.h"
#include "analysis/particle_engine.h"
#include "analysis/particle_map.h"
#include "base/image_error.h"
#include "imaging/draw.h"
#include "imaging/draw_indexed.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <new>
#include <optional>
#include <string>

namespace sift {

namespace {

constexpr Colour kWhite = makeColour(255, 255, 255);

GroatsResult finished(AnalysisOutcome outcome)
{
    GroatsResult result;
    result.outcome = outcome;
    return result;
}

// The pictures a run draws into.
struct GroatsCanvas {
    Picture length;
    IndexedCanvas numbers;
};

// Paints the fill runs of the kept particles (dark and light fill colours in the numbers picture, source
// colours in the length picture), counts their dark cells, and measures, numbers and keeps every kept
// particle of at least two points as soon as it is found. Without a canvas it only counts and measures.
class GroatsSink final : public ParticleSink {
public:
    // The palette slots are looked up once here, so fillRun and kept only write slot bytes;
    // without a canvas the slots stay 0 and are never used.
    GroatsSink(const Picture& source, GroatsCanvas* canvas, const DisplayOptions& display)
        : m_source(source)
        , m_canvas(canvas)
        , m_display(display)
    {
        if (canvas) {
            m_darkSlot = canvas->numbers.slot(display.darkFillColour);
            m_lightSlot = canvas->numbers.slot(display.lightFillColour);
            m_textSlot = canvas->numbers.slot(display.textColour);
            m_whiteSlot = canvas->numbers.slot(kWhite);
        }
    }

    // Called for cells x0 .. x1 of row y, where a cell value of 1 is dark and any other value in
    // the run counts as light.
    void fillRun(int y, int x0, int x1, const uint8_t* row) override
    {
        if (!m_canvas) {
            for (int j = x0; j <= x1; ++j)
                m_dark += row[j] == 1;
            return;
        }
        uint8_t* const slots = m_canvas->numbers.row(y);
        for (int j = x0; j <= x1; ++j) {
            const bool dark = row[j] == 1;
            slots[j] = dark ? m_darkSlot : m_lightSlot;
            m_dark += dark;
        }
        // Both pictures hold 3 bytes per pixel, so the run's source colours are copied in one
        // block at offset 3 * x0.
        std::memcpy(m_canvas->length.row(y) + 3 * std::size_t(x0), m_source.row(y) + 3 * std::size_t(x0),
            3 * std::size_t(x1 - x0 + 1));
    }

    void kept(std::size_t, const std::vector<Point>& contour, int64_t fillCount) override
    {
        // The dark count is reset here, so the next particle's runs start again from 0.
        const int64_t dark = m_dark;
        m_dark = 0;
        // Contours of fewer than two points are stored too, so they are still painted after the
        // scan, though they get no row and no number.
        if (m_canvas)
            contours.add(contour);
        const std::size_t n = contour.size();
        if (n < 2)
            return;
        const BoxChord chord = m_finder.firstPair(contour.data(), n);
        // The number is one more than the rows already kept, so the first measured particle is 1;
        // after push_back, rows.size() gives that same number for the label drawn below.
        ParticleMeasure r = boxChordMeasure(contour, fillCount, chord, int64_t(rows.size()) + 1);
        // Example: 10 filled cells and a 9-point contour give area 10 + 9 - 1 = 18; with 4 dark
        // cells the light area is 14.
        r.lightArea = r.area - dark;
        r.label = contour[0];
        rows.push_back(r);
        if (!m_canvas)
            return;
        const Point a = contour[chord.a];
        const Point b = contour[chord.b];
        drawLine(m_canvas->length, a.x, a.y, b.x, b.y, m_display.lineColour);
        m_canvas->numbers.number(contour[0].x, contour[0].y, std::to_string(rows.size()), m_textSlot,
            m_display.transparentText, m_whiteSlot);
    }

    ContourStore contours;
    ParticleRows rows;

private:
    const Picture& m_source;
    GroatsCanvas* m_canvas; // null when nothing is drawn
    const DisplayOptions& m_display;
    uint8_t m_darkSlot = 0;
    uint8_t m_lightSlot = 0;
    uint8_t m_textSlot = 0;
    uint8_t m_whiteSlot = 0;
    int64_t m_dark = 0; // dark cells of the particle being filled
    BoxChordFinder m_finder;
};

GroatsResult analyse(const GroatsParams& params, const Picture& source, const DisplayOptions& display,
    Progress& progress, Drawing drawing)
{
    const int w = source.width();
    const int h = source.height();
    std::optional<GroatsCanvas> canvas;
    if (drawing == Drawing::Pictures) {
        try {
            // If making either picture throws ImageError, the run ends with NoResources before
            // anything is scanned.
            canvas.emplace(makeWhitePicture(w, h), IndexedCanvas(w, h, kWhite));
        } catch (const ImageError&) {
            return finished(AnalysisOutcome::NoResources);
        }
    }
    GroatsSink sink(source, canvas ? &*canvas : nullptr, display);
    const uint8_t lineSlot = canvas ? canvas->numbers.slot(display.lineColour) : 0;

    ScanPhase phase;
    {
        // The map exists only inside this block, so its memory is freed before the contours are
        // painted and the result is built.
        ParticleMap map = ParticleMap::fromTwoLevels(source, params.level, params.inner, display.backgroundIsBlack);
        phase = scanMap(map, kTwoLevelMapRules, params.filter, sink, progress);
    }
    if (phase.cancelled)
        return finished(AnalysisOutcome::Cancelled);

    if (canvas) {
        const PixelBytes line = colourToPixelBytes(display.lineColour);
        std::vector<Point> contour;
        for (std::size_t id = 0; id < sink.contours.size(); ++id) {
            // get refills the same vector each time, so one buffer serves every contour.
            sink.contours.get(id, contour);
            for (const Point& p : contour) {
                putPixel(canvas->length, p.x, p.y, line);
                canvas->numbers.put(p.x, p.y, lineSlot);
            }
        }
    }
    progress.step(h); // the end of the run, not a poll point
    // If no particle had two or more points, the result is NothingFound, even though contours may
    // already have been painted.
    if (sink.rows.empty())
        return finished(AnalysisOutcome::NothingFound);

    GroatsResult result;
    result.outcome = AnalysisOutcome::Done;
    result.endlessTraces = phase.endedOnRepeat;
    result.labelX.reserve(sink.rows.size());
    result.labelY.reserve(sink.rows.size());
    // The label positions are copied before the rows are moved out of the sink; in the other order
    // they would be read from a moved-from vector.
    for (const ParticleMeasure& r : sink.rows) {
        result.labelX.push_back(r.label.x);
        result.labelY.push_back(r.label.y);
    }
    result.rows = std::move(sink.rows);
    if (canvas) {
        result.lengthPicture = std::move(canvas->length);
        result.numbersPicture = canvas->numbers.finish();
    }
    return result;
}

} // namespace

GroatsResult run(const GroatsParams& params, const Picture& picture, const DisplayOptions& display, Progress& progress,
    Drawing drawing)
{
    // runOnColourPicture hands analyse a colour picture, and it gets finished as the way to build
    // a result that carries only an outcome.
    return runOnColourPicture(
        picture, progress, [&](const Picture& colour) { return analyse(params, colour, display, progress, drawing); },
        finished);
}

} // namespace sift
