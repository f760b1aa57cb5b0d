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

// Paints the fill runs of the kept particles (dark and light fill colours in the numbers picture, source
// colours in the length picture), counts their dark cells, and measures, numbers and keeps every kept
// particle of at least two points as soon as it is found.
class GroatsSink final : public ParticleSink {
public:
    GroatsSink(const Picture& source, Picture& length, IndexedCanvas& numbers, const DisplayOptions& display)
        : m_source(source)
        , m_length(length)
        , m_numbers(numbers)
        , m_display(display)
        , m_darkSlot(numbers.slot(display.darkFillColour))
        , m_lightSlot(numbers.slot(display.lightFillColour))
        , m_textSlot(numbers.slot(display.textColour))
        , m_whiteSlot(numbers.slot(kWhite))
    {
    }

    void fillRun(int y, int x0, int x1, const uint8_t* row) override
    {
        uint8_t* const slots = m_numbers.row(y);
        for (int j = x0; j <= x1; ++j) {
            const bool dark = row[j] == 1;
            slots[j] = dark ? m_darkSlot : m_lightSlot;
            m_dark += dark;
        }
        std::memcpy(
            m_length.row(y) + 3 * std::size_t(x0), m_source.row(y) + 3 * std::size_t(x0), 3 * std::size_t(x1 - x0 + 1));
    }

    void kept(std::size_t, const std::vector<Point>& contour, int64_t fillCount) override
    {
        const int64_t dark = m_dark;
        m_dark = 0;
        contours.add(contour);
        const std::size_t n = contour.size();
        if (n < 2)
            return;
        const BoxChord chord = m_finder.firstPair(contour.data(), n);
        ParticleMeasure r = boxChordMeasure(contour, fillCount, chord, int64_t(rows.size()) + 1);
        r.lightArea = r.area - dark;
        r.label = contour[0];
        rows.push_back(r);
        const Point a = contour[chord.a];
        const Point b = contour[chord.b];
        drawLine(m_length, a.x, a.y, b.x, b.y, m_display.lineColour);
        m_numbers.number(contour[0].x, contour[0].y, std::to_string(rows.size()), m_textSlot, m_display.transparentText,
            m_whiteSlot);
    }

    ContourStore contours;
    ParticleRows rows;

private:
    const Picture& m_source;
    Picture& m_length;
    IndexedCanvas& m_numbers;
    const DisplayOptions& m_display;
    uint8_t m_darkSlot;
    uint8_t m_lightSlot;
    uint8_t m_textSlot;
    uint8_t m_whiteSlot;
    int64_t m_dark = 0; // dark cells of the particle being filled
    BoxChordFinder m_finder;
};

GroatsResult analyse(
    const GroatsParams& params, const Picture& source, const DisplayOptions& display, Progress& progress)
{
    const int w = source.width();
    const int h = source.height();
    Picture length;
    try {
        length = makeWhitePicture(w, h);
    } catch (const ImageError&) {
        return finished(AnalysisOutcome::NoResources);
    }
    IndexedCanvas numbers(w, h, kWhite);
    GroatsSink sink(source, length, numbers, display);
    const uint8_t lineSlot = numbers.slot(display.lineColour);

    ScanPhase phase;
    {
        ParticleMap map = ParticleMap::fromTwoLevels(source, params.level, params.inner, display.backgroundIsBlack);
        phase = scanMap(map, kTwoLevelMapRules, params.filter, sink, progress);
    }
    if (phase.cancelled)
        return finished(AnalysisOutcome::Cancelled);

    const PixelBytes line = colourToPixelBytes(display.lineColour);
    std::vector<Point> contour;
    for (std::size_t id = 0; id < sink.contours.size(); ++id) {
        sink.contours.get(id, contour);
        for (const Point& p : contour) {
            putPixel(length, p.x, p.y, line);
            numbers.put(p.x, p.y, lineSlot);
        }
    }
    progress.step(h); // the end of the run, not a poll point
    if (sink.rows.empty())
        return finished(AnalysisOutcome::NothingFound);

    GroatsResult result;
    result.outcome = AnalysisOutcome::Done;
    result.endlessTraces = phase.endedOnRepeat;
    result.labelX.reserve(sink.rows.size());
    result.labelY.reserve(sink.rows.size());
    for (const ParticleMeasure& r : sink.rows) {
        result.labelX.push_back(r.label.x);
        result.labelY.push_back(r.label.y);
    }
    result.rows = std::move(sink.rows);
    result.lengthPicture = std::move(length);
    result.numbersPicture = numbers.finish();
    return result;
}

} // namespace

GroatsResult run(const GroatsParams& params, const Picture& picture, const DisplayOptions& display, Progress& progress)
{
    return runOnColourPicture(
        picture, progress, [&](const Picture& colour) { return analyse(params, colour, display, progress); }, finished);
}

} // namespace sift
