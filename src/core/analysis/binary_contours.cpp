/*
 * Traces the particles of a 1-bit picture and draws a contour picture from them. ContourCollector
 * receives fill runs and kept contours from scanMap; it paints the runs in the dark-fill colour
 * and stores each contour with its scan index. run then walks every found particle in order,
 * numbers each kept contour of at least two points and draws its pixels in the line colour.
 * Allocation failures end as NoResources, cancels as Cancelled, and a run without a numbered
 * contour as NothingFound.
 */
#include "analysis/binary_contours.h"

#include "analysis/contour_store.h"
#include "analysis/particle_engine.h"
#include "base/image_error.h"
#include "base/progress.h"
#include "imaging/draw_indexed.h"

#include <cstring>
#include <new>
#include <optional>
#include <string>

namespace sift {

namespace {

// Paints the fill runs of the kept particles and keeps the contour of each with its place k, and with
// Measures::Extended the shape measures of those that get a number.
class ContourCollector final : public ParticleSink {
public:
    ContourCollector(IndexedCanvas& canvas, uint8_t fillSlot, Measures measures)
        : m_canvas(canvas)
        , m_fill(fillSlot)
        , m_extended(measures == Measures::Extended)
    {
    }

    // x0 .. x1 is inclusive, so a run 4 .. 6 writes 3 bytes.
    void fillRun(int y, int x0, int x1, const uint8_t*) override
    {
        std::memset(m_canvas.row(y) + x0, m_fill, std::size_t(x1 - x0 + 1));
    }

    // The loop in run advances through indices only on an exact match with k, so it needs them in
    // ascending order. The size test here is the same one numbering uses, so the shape rows line
    // up with the numbers 1, 2, ...
    void kept(std::size_t index, const std::vector<Point>& contour, int64_t) override
    {
        indices.push_back(index);
        contours.add(contour);
        if (m_extended && contour.size() >= 2)
            shapes.push_back(m_shapeMeasurer.measure(contour));
    }

    std::vector<std::size_t> indices;
    ContourStore contours;
    ShapeRows shapes;

private:
    IndexedCanvas& m_canvas;
    uint8_t m_fill;
    bool m_extended;
    ShapeMeasurer m_shapeMeasurer;
};

ContourResult finished(AnalysisOutcome outcome)
{
    ContourResult result;
    result.outcome = outcome;
    return result;
}

} // namespace

ContourResult run(const BinaryContoursParams& params, const Picture& picture, const DisplayOptions& display,
    Progress& progress, Measures measures)
{
    // A wrong format throws rather than returning an outcome.
    if (picture.format() != PixelFormat::Bit1)
        throw ImageError(kNotBinaryMessage);
    // The numbering loop below reports the part from 50 onward of this range.
    ProgressRun progressRun(progress, 100);
    try {
        std::optional<IndexedCanvas> numbers;
        // Only a canvas that cannot be made is caught here; std::bad_alloc elsewhere falls to the
        // outer handler.
        try {
            numbers.emplace(picture.width(), picture.height(), makeColour(255, 255, 255));
        } catch (const ImageError&) {
            return finished(AnalysisOutcome::NoResources);
        }
        // The slots are looked up before the scan because the collector needs the fill slot from
        // its construction.
        const uint8_t line = numbers->slot(display.lineColour);
        const uint8_t text = numbers->slot(display.textColour);
        const uint8_t fill = numbers->slot(display.darkFillColour);

        ContourCollector collector(*numbers, fill, measures);
        ScanPhase phase;
        {
            ParticleMap map = ParticleMap::fromBit1(picture, display.backgroundIsBlack);
            phase = scanMap(map, kBinaryMapRules, params.filter, collector, progress);
        }
        if (phase.cancelled)
            return finished(AnalysisOutcome::Cancelled);

        std::vector<Point> contour;
        std::size_t count = 0;
        std::size_t next = 0;
        // The loop goes over every found index, not just the kept ones, so progress moves once per
        // particle. Meanwhile next steps through the kept indices.
        for (std::size_t k = 0; k < phase.found; ++k) {
            if (next < collector.indices.size() && collector.indices[next] == k) {
                collector.contours.get(next++, contour);
                if (contour.size() >= 2) {
                    ++count;
                    // The number goes 2 pixels left of and 2 below the first contour point. A
                    // one-point contour is drawn but gets no number.
                    numbers->number(
                        contour[0].x - 2, contour[0].y + 2, std::to_string(count), text, display.transparentText, 0);
                }
                for (const Point& p : contour)
                    numbers->put(p.x, p.y, line);
            }
            if (!progress.step(progressPosition(k, phase.found, 50) + 50))
                return finished(AnalysisOutcome::Cancelled);
        }
        if (count == 0)
            return finished(AnalysisOutcome::NothingFound);

        ContourResult result;
        result.outcome = AnalysisOutcome::Done;
        result.count = count;
        result.numbersPicture = numbers->finish();
        result.shapes = std::move(collector.shapes);
        return result;
    } catch (const std::bad_alloc&) {
        return finished(AnalysisOutcome::NoResources);
    }
}

} // namespace sift
