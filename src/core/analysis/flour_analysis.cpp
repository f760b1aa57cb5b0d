#include "analysis/flour_analysis.h"

#include "analysis/block_list.h"
#include "analysis/contour_store.h"
#include "analysis/particle_engine.h"
#include "analysis/particle_measure.h"
#include "analysis/slot_painter.h"
#include "base/image_error.h"
#include "base/progress.h"
#include "imaging/draw_indexed.h"

#include <atomic>
#include <charconv>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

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

// The numbers picture while it is drawn, with the slots of the display colours. It is drawn on the
// run's thread: the scan paints the fill into it, the measurement pass the numbers and contours.
struct NumbersPicture {
    NumbersPicture(int w, int h, const DisplayOptions& display)
        : canvas(w, h, kWhite)
        , line(canvas.slot(display.lineColour))
        , text(canvas.slot(display.textColour))
        , fill(canvas.slot(display.darkFillColour))
        , transparent(display.transparentText)
    {
    }

    IndexedCanvas canvas;
    uint8_t line;
    uint8_t text;
    uint8_t fill;
    bool transparent;
};

// The length picture, which shares nothing with the numbers picture but the read-only particle list, is
// made on a thread of its own: its canvas while the run's thread scans, its chords and contours while
// the run's thread draws the numbers picture. Each picture gets the same drawing calls in the same
// order as on one thread, so the pixels are the same. A stop (or leaving the run early) is seen by the
// drawing at its next particle; the destructor waits for the thread.
class LengthPicture {
public:
    LengthPicture(int w, int h, Colour lineColour)
        : m_thread([this, w, h, lineColour] {
            run([&] {
                m_canvas.emplace(w, h, kWhite);
                m_line = m_canvas->slot(lineColour);
            });
        })
    {
    }
    ~LengthPicture() { stop(); }
    LengthPicture(const LengthPicture&) = delete;
    LengthPicture& operator=(const LengthPicture&) = delete;

    /// Waits for the canvas; rethrows what making it threw.
    void waitForCanvas() { wait(); }

    /// Starts drawing the chord and the contour of every kept particle, in the order found, and
    /// finishing the picture.
    void draw(const FlourCollector& collector)
    {
        m_thread = std::thread([this, &collector] {
            run([&] {
                SlotPainter painter(*m_canvas);
                std::vector<Point> contour;
                for (std::size_t i = 0; i < collector.entries.size(); ++i) {
                    if (m_stop.load(std::memory_order_relaxed))
                        return;
                    const FlourCollector::Entry& entry = collector.entries[i];
                    if (entry.measure >= 0)
                        painter.line(entry.chordFrom.x, entry.chordFrom.y, entry.chordTo.x, entry.chordTo.y, m_line);
                    collector.contours.get(entry.contour, contour);
                    for (const Point& p : contour)
                        painter.put(p.x, p.y, m_line);
                }
                m_picture = m_canvas->finish();
            });
        });
    }

    /// Stops the drawing at its next particle and waits for the thread; what it threw is dropped.
    void stop() noexcept
    {
        m_stop.store(true, std::memory_order_relaxed);
        if (m_thread.joinable())
            m_thread.join();
        m_error = nullptr;
    }

    /// Waits for the drawing and returns the picture; rethrows what the drawing threw.
    Picture take()
    {
        wait();
        return std::move(m_picture);
    }

private:
    template <typename F> void run(F&& work)
    {
        try {
            work();
        } catch (...) {
            m_error = std::current_exception();
        }
    }
    void wait()
    {
        if (m_thread.joinable())
            m_thread.join();
        if (m_error)
            std::rethrow_exception(std::exchange(m_error, nullptr));
    }

    std::optional<IndexedCanvas> m_canvas;
    uint8_t m_line = 0;
    Picture m_picture;
    std::atomic<bool> m_stop { false };
    std::exception_ptr m_error;
    std::thread m_thread; // last: started once the members it uses exist
};

FlourResult finished(AnalysisOutcome outcome)
{
    FlourResult result;
    result.outcome = outcome;
    return result;
}

// The measurement pass on the numbers picture: in the order found, the number and then the contour of
// each particle, so later particles draw over earlier ones; a poll after every particle, dropped ones
// included. Returns false when the run was stopped.
bool measurementPass(const ScanPhase& phase, FlourCollector& collector, std::optional<NumbersPicture>& pictureNumbers,
    Progress& progress)
{
    std::vector<Point> contour;
    std::optional<SlotPainter> numbers;
    if (pictureNumbers)
        numbers.emplace(pictureNumbers->canvas);
    std::size_t next = 0;
    for (std::size_t k = 0; k < phase.found; ++k) {
        if (pictureNumbers && next < collector.entries.size() && collector.entries[next].index == k) {
            const FlourCollector::Entry& entry = collector.entries[next++];
            if (entry.measure >= 0) {
                const ParticleMeasure& m = collector.measures[std::size_t(entry.measure)];
                char digits[24];
                const auto written = std::to_chars(std::begin(digits), std::end(digits), m.number);
                numbers->number(m.label.x, m.label.y, std::string_view(digits, std::size_t(written.ptr - digits)),
                    pictureNumbers->text, pictureNumbers->transparent, 0);
            }
            collector.contours.get(entry.contour, contour);
            for (const Point& p : contour)
                numbers->put(p.x, p.y, pictureNumbers->line);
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
        std::optional<LengthPicture> length;
        std::optional<NumbersPicture> numbers;
        if (drawing == Drawing::Pictures) {
            try {
                length.emplace(picture.width(), picture.height(), display.lineColour);
                numbers.emplace(picture.width(), picture.height(), display);
            } catch (const ImageError&) {
                return finished(AnalysisOutcome::NoResources);
            }
        }

        BlockList<ParticleMeasure> measures;
        BlockList<ShapeMeasures> shapes;
        Picture lengthPicture;
        std::size_t filtered = 0;
        {
            FlourCollector collector(numbers ? &numbers->canvas : nullptr, numbers ? numbers->fill : 0, extended);
            ScanPhase phase;
            {
                ParticleMap map = ParticleMap::fromBit1(picture, display.backgroundIsBlack);
                phase = scanMap(map, kBinaryMapRules, params.filter, collector, progress);
            }
            if (phase.cancelled)
                return finished(AnalysisOutcome::Cancelled);
            filtered = phase.filtered;
            if (length) {
                try {
                    length->waitForCanvas();
                } catch (const ImageError&) {
                    return finished(AnalysisOutcome::NoResources);
                }
                length->draw(collector);
            }
            // However this block is left, the drawing is over before the collector goes.
            const auto stopDrawing = [](LengthPicture* p) {
                if (p)
                    p->stop();
            };
            const std::unique_ptr<LengthPicture, decltype(stopDrawing)> drawingGuard(
                length ? &*length : nullptr, stopDrawing);
            if (!measurementPass(phase, collector, numbers, progress))
                return finished(AnalysisOutcome::Cancelled);
            if (length)
                lengthPicture = length->take();
            measures = std::move(collector.measures);
            shapes = std::move(collector.shapes);
        } // the contours go here

        const std::size_t count = measures.size();
        if (count == 0) {
            FlourResult nothing = finished(AnalysisOutcome::NothingFound);
            nothing.filtered = filtered;
            return nothing;
        }

        FlourResult result;
        result.outcome = AnalysisOutcome::Done;
        result.filtered = filtered;
        result.particles.reserve(count);
        for (std::size_t i = 0; i < count; ++i)
            result.particles.push_back(measures[i]);
        result.shapes.reserve(shapes.size());
        for (std::size_t i = 0; i < shapes.size(); ++i)
            result.shapes.push_back(shapes[i]);
        if (numbers) {
            result.lengthPicture = std::move(lengthPicture);
            result.numbersPicture = numbers->canvas.finish();
        }
        return result;
    } catch (const std::bad_alloc&) {
        return finished(AnalysisOutcome::NoResources);
    }
}

} // namespace sift
