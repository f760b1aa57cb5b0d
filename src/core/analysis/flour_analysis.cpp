#include "analysis/flour_analysis.h"

#include "analysis/contour_store.h"
#include "analysis/palette_reduction.h"
#include "analysis/particle_engine.h"
#include "analysis/particle_measure.h"
#include "analysis/progress_run.h"
#include "imaging/digit_font.h"
#include "imaging/draw.h"
#include "imaging/image_error.h"

#include <new>
#include <string>

namespace sift {

namespace {

// Keeps what the measurement pass needs of every surviving particle: its measures when it has at least
// two points, and its contour when the pictures are drawn.
class FlourCollector final : public ParticleSink {
public:
    struct Entry {
        std::size_t index = 0; // k
        std::size_t contour = 0; // id in the contour store
        int32_t measure = -1; // index into measures, -1 for a lone pixel
    };

    explicit FlourCollector(bool keepContours)
        : m_keepContours(keepContours)
    {
    }

    void kept(std::size_t index, const std::vector<Point>& contour, int64_t fillCount) override
    {
        Entry entry;
        entry.index = index;
        if (contour.size() >= 2) {
            entry.measure = int32_t(measures.size());
            measures.push_back(measureParticle(contour, fillCount, m_finder));
        }
        if (m_keepContours)
            entry.contour = contours.add(contour);
        else if (entry.measure < 0)
            return; // a lone pixel matters only for drawing
        entries.push_back(entry);
    }

    std::vector<Entry> entries;
    std::vector<ParticleMeasure> measures;
    ContourStore contours;

private:
    bool m_keepContours;
    LengthChordFinder m_finder;
};

FlourResult finished(AnalysisOutcome outcome)
{
    FlourResult result;
    result.outcome = outcome;
    return result;
}

} // namespace

FlourResult run(const FlourParams& params, const Picture& picture, const DisplayOptions& display, Progress& progress,
    Drawing drawing)
{
    if (picture.format() != PixelFormat::Bit1)
        throw ImageError(kNotBinaryMessage);
    ProgressRun progressRun(progress, 100);
    const bool draw = drawing == Drawing::Pictures;
    const int w = picture.width();
    const int h = picture.height();

    try {
        Picture lengthPicture;
        Picture numbersPicture;
        if (draw) {
            try {
                lengthPicture = makeWhitePicture(w, h);
                numbersPicture = makeWhitePicture(w, h);
            } catch (const ImageError&) {
                return finished(AnalysisOutcome::NoResources);
            }
        }

        std::vector<ParticleMeasure> measures;
        {
            FlourCollector collector(draw);
            ScanPhase phase;
            {
                ParticleMap map = ParticleMap::fromBit1(picture, display.backgroundIsBlack);
                phase = scanBinaryMap(
                    map, params.filter, draw ? &numbersPicture : nullptr, display.darkFillColour, collector, progress);
            }
            if (phase.cancelled)
                return finished(AnalysisOutcome::Cancelled);

            // Measurement pass: chord, number and contour of each particle in the order found, so later
            // particles draw over earlier ones; a poll after every particle, dropped ones included.
            std::vector<Point> contour;
            std::size_t next = 0;
            for (std::size_t k = 0; k < phase.found; ++k) {
                if (next < collector.entries.size() && collector.entries[next].index == k) {
                    const FlourCollector::Entry& entry = collector.entries[next++];
                    if (draw) {
                        if (entry.measure >= 0) {
                            const ParticleMeasure& m = collector.measures[std::size_t(entry.measure)];
                            drawLine(lengthPicture, m.chordFrom.x, m.chordFrom.y, m.chordTo.x, m.chordTo.y,
                                display.lineColour);
                            drawNumber(numbersPicture, m.start.x, m.start.y, std::to_string(entry.measure + 1),
                                display.textColour, display.transparentText);
                        }
                        collector.contours.get(entry.contour, contour);
                        const PixelBytes line = colourToPixelBytes(display.lineColour);
                        for (const Point& p : contour) {
                            putPixel(lengthPicture, p.x, p.y, line);
                            putPixel(numbersPicture, p.x, p.y, line);
                        }
                    }
                }
                if (!progress.step(progressPosition(k, phase.found, 50) + 50))
                    return finished(AnalysisOutcome::Cancelled);
            }

            measures = std::move(collector.measures);
        } // the contours are no longer needed

        const std::size_t count = measures.size();
        if (count == 0)
            return finished(AnalysisOutcome::NothingFound);

        FlourResult result;
        result.outcome = AnalysisOutcome::Done;
        result.table.setParticleTitles(false);
        result.table.setRowCount(int(count) + 1);
        result.labelX.reserve(count);
        result.labelY.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            const ParticleMeasure& m = measures[i];
            const int row = int(i) + 1;
            result.table.setCell(0, row, std::to_string(row));
            result.table.setCell(1, row, std::to_string(m.length));
            result.table.setCell(2, row, std::to_string(m.width));
            result.table.setCell(3, row, std::to_string(m.area));
            result.table.setCell(4, row, std::to_string(m.perimeter));
            result.labelX.push_back(m.start.x);
            result.labelY.push_back(m.start.y);
        }
        if (draw) {
            result.lengthPicture = reduceToPalette(lengthPicture);
            lengthPicture = Picture();
            result.numbersPicture = reduceToPalette(numbersPicture);
        }
        return result;
    } catch (const std::bad_alloc&) {
        return finished(AnalysisOutcome::NoResources);
    }
}

} // namespace sift
