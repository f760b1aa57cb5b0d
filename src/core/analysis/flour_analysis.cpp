#include "analysis/flour_analysis.h"

#include "analysis/block_list.h"
#include "analysis/contour_store.h"
#include "analysis/particle_engine.h"
#include "analysis/particle_measure.h"
#include "analysis/slot_painter.h"
#include "base/image_error.h"
#include "base/progress.h"
#include "imaging/draw_indexed.h"

#include <charconv>
#include <cstring>
#include <iterator>
#include <new>
#include <optional>
#include <string>
#include <string_view>

namespace sift {

namespace {

constexpr Colour kWhite = makeColour(255, 255, 255);

// Keeps what the measurement pass needs of every surviving particle: its measures when it has at least
// two points, and its contour and chord when the pictures are drawn, into which it paints the fill runs.
class FlourCollector final : public ParticleSink {
public:
    struct Entry {
        std::size_t index = 0; // k
        std::size_t contour = 0; // id in the contour store
        int32_t measure = -1; // index into measures, -1 for a lone pixel
        Point chordFrom;
        Point chordTo;
    };

    FlourCollector(IndexedCanvas* canvas, uint8_t fillSlot, Measures measures)
        : m_keepContours(canvas != nullptr)
        , m_extended(measures == Measures::Extended)
        , m_fill(fillSlot)
    {
        // The canvas's rows from one base pointer (rows are evenly spaced), rather than a call per run.
        if (canvas && canvas->height() > 0) {
            m_canvasBase = canvas->row(0);
            m_canvasStride = canvas->height() > 1 ? std::size_t(canvas->row(1) - m_canvasBase) : 0;
        }
    }

    void fillRun(int y, int x0, int x1, const uint8_t*) override
    {
        if (m_canvasBase)
            std::memset(
                m_canvasBase + std::size_t(y) * m_canvasStride + std::size_t(x0), m_fill, std::size_t(x1 - x0 + 1));
    }

    void kept(std::size_t index, const std::vector<Point>& contour, int64_t fillCount) override
    {
        Entry entry;
        entry.index = index;
        if (contour.size() >= 2) {
            MeasuredParticle measured = measureParticle(contour, fillCount, m_finder);
            entry.measure = int32_t(measures.size());
            measured.measure.number = int64_t(measures.size()) + 1;
            entry.chordFrom = measured.chordFrom;
            entry.chordTo = measured.chordTo;
            measures.push_back(measured.measure);
            if (m_extended)
                shapes.push_back(m_shapeMeasurer.measure(contour, m_finder)); // the hull the chord was found on
        }
        if (!m_keepContours)
            return; // the entries serve the drawing only
        entry.contour = contours.add(contour);
        entries.push_back(entry);
    }

    BlockList<Entry> entries;
    BlockList<ParticleMeasure> measures;
    BlockList<ShapeMeasures> shapes; // beside measures, with Measures::Extended
    ContourStore contours;

private:
    bool m_keepContours;
    bool m_extended;
    uint8_t m_fill;
    uint8_t* m_canvasBase = nullptr;
    std::size_t m_canvasStride = 0;
    LengthChordFinder m_finder;
    ShapeMeasurer m_shapeMeasurer;
};

// The two pictures while they are drawn, with the slots of the display colours.
struct FlourPictures {
    FlourPictures(int w, int h, const DisplayOptions& display)
        : length(w, h, kWhite)
        , numbers(w, h, kWhite)
        , lengthLine(length.slot(display.lineColour))
        , numbersLine(numbers.slot(display.lineColour))
        , text(numbers.slot(display.textColour))
        , fill(numbers.slot(display.darkFillColour))
        , transparent(display.transparentText)
    {
    }

    IndexedCanvas length;
    IndexedCanvas numbers;
    uint8_t lengthLine;
    uint8_t numbersLine;
    uint8_t text;
    uint8_t fill;
    bool transparent;
};

FlourResult finished(AnalysisOutcome outcome)
{
    FlourResult result;
    result.outcome = outcome;
    return result;
}

// The measurement pass: in the order found, the chord, the number and then the contour of each
// particle, so later particles draw over earlier ones; a poll after every particle, dropped ones
// included. Returns false when the run was stopped.
bool measurementPass(
    const ScanPhase& phase, FlourCollector& collector, std::optional<FlourPictures>& pictures, Progress& progress)
{
    std::vector<Point> contour;
    std::optional<SlotPainter> length;
    std::optional<SlotPainter> numbers;
    if (pictures) {
        length.emplace(pictures->length);
        numbers.emplace(pictures->numbers);
    }
    std::size_t next = 0;
    for (std::size_t k = 0; k < phase.found; ++k) {
        if (pictures && next < collector.entries.size() && collector.entries[next].index == k) {
            const FlourCollector::Entry& entry = collector.entries[next++];
            if (entry.measure >= 0) {
                const ParticleMeasure& m = collector.measures[std::size_t(entry.measure)];
                length->line(
                    entry.chordFrom.x, entry.chordFrom.y, entry.chordTo.x, entry.chordTo.y, pictures->lengthLine);
                char digits[24];
                const auto written = std::to_chars(std::begin(digits), std::end(digits), m.number);
                numbers->number(m.label.x, m.label.y, std::string_view(digits, std::size_t(written.ptr - digits)),
                    pictures->text, pictures->transparent, 0);
            }
            collector.contours.get(entry.contour, contour);
            for (const Point& p : contour) {
                length->put(p.x, p.y, pictures->lengthLine);
                numbers->put(p.x, p.y, pictures->numbersLine);
            }
        }
        if (!progress.step(progressPosition(k, phase.found, 50) + 50))
            return false;
    }
    return true;
}

} // namespace

FlourResult run(const FlourParams& params, const Picture& picture, const DisplayOptions& display, Progress& progress,
    Drawing drawing, Measures extended)
{
    if (picture.format() != PixelFormat::Bit1)
        throw ImageError(kNotBinaryMessage);
    ProgressRun progressRun(progress, 100);

    try {
        std::optional<FlourPictures> pictures;
        if (drawing == Drawing::Pictures) {
            try {
                pictures.emplace(picture.width(), picture.height(), display);
            } catch (const ImageError&) {
                return finished(AnalysisOutcome::NoResources);
            }
        }

        BlockList<ParticleMeasure> measures;
        BlockList<ShapeMeasures> shapes;
        {
            FlourCollector collector(pictures ? &pictures->numbers : nullptr, pictures ? pictures->fill : 0, extended);
            ScanPhase phase;
            {
                ParticleMap map = ParticleMap::fromBit1(picture, display.backgroundIsBlack);
                phase = scanMap(map, kBinaryMapRules, params.filter, collector, progress);
            }
            if (phase.cancelled || !measurementPass(phase, collector, pictures, progress))
                return finished(AnalysisOutcome::Cancelled);
            measures = std::move(collector.measures);
            shapes = std::move(collector.shapes);
        } // the contours go here

        const std::size_t count = measures.size();
        if (count == 0)
            return finished(AnalysisOutcome::NothingFound);

        FlourResult result;
        result.outcome = AnalysisOutcome::Done;
        result.particles.reserve(count);
        for (std::size_t i = 0; i < count; ++i)
            result.particles.push_back(measures[i]);
        result.shapes.reserve(shapes.size());
        for (std::size_t i = 0; i < shapes.size(); ++i)
            result.shapes.push_back(shapes[i]);
        if (pictures) {
            result.lengthPicture = pictures->length.finish();
            result.numbersPicture = pictures->numbers.finish();
        }
        return result;
    } catch (const std::bad_alloc&) {
        return finished(AnalysisOutcome::NoResources);
    }
}

} // namespace sift
