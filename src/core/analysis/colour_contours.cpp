/*
 * Draws the particles of a colour picture onto a white picture of the same size. The picture is
 * brought to 24 bits, and a brightness map at params.level is scanned with params.filter. The sink
 * copies each kept particle's fill runs in their source colours, stores its contour and writes its
 * number at the contour's first point. Contours are drawn in the line colour after the scan.
 * Running out of memory gives NoResources, a stopped scan Cancelled, and no numbered particle
 * NothingFound.
 */
#include "analysis/colour_contours.h"

#include "analysis/contour_store.h"
#include "analysis/particle_engine.h"
#include "analysis/particle_map.h"
#include "base/image_error.h"
#include "base/progress.h"
#include "imaging/digit_font.h"
#include "imaging/draw.h"

#include <cstring>
#include <new>
#include <string>

namespace sift {

namespace {

ContourResult finished(AnalysisOutcome outcome)
{
    ContourResult result;
    result.outcome = outcome;
    return result;
}

// Copies the fill runs of the kept particles from the source picture into the numbers picture and
// numbers every kept particle of at least two points at P0 as soon as it is found.
class ColourContourSink final : public ParticleSink {
public:
    ColourContourSink(const Picture& source, Picture& numbers, const DisplayOptions& display)
        : m_source(source)
        , m_numbers(numbers)
        , m_display(display)
    {
    }

    void fillRun(int y, int x0, int x1, const uint8_t*) override
    {
        // Pixels are three bytes, so x0 becomes a byte offset. x1 is inclusive, hence x1 − x0 + 1
        // pixels.
        std::memcpy(m_numbers.row(y) + 3 * std::size_t(x0), m_source.row(y) + 3 * std::size_t(x0),
            3 * std::size_t(x1 - x0 + 1));
    }

    void kept(std::size_t, const std::vector<Point>& contour, int64_t) override
    {
        contours.add(contour);
        // A one-point contour is stored and later drawn but gets no number. So contours can exist
        // while count stays 0, and that run ends NothingFound.
        if (contour.size() >= 2) {
            ++count;
            drawNumber(m_numbers, contour[0].x, contour[0].y, std::to_string(count), m_display.textColour,
                m_display.transparentText);
        }
    }

    ContourStore contours;
    std::size_t count = 0;

private:
    const Picture& m_source;
    Picture& m_numbers;
    const DisplayOptions& m_display;
};

ContourResult extract(
    const ColourContoursParams& params, const Picture& source, const DisplayOptions& display, Progress& progress)
{
    const int h = source.height();
    Picture numbers;
    try {
        numbers = makeWhitePicture(source.width(), h);
    } catch (const ImageError&) {
        return finished(AnalysisOutcome::NoResources);
    }

    ColourContourSink sink(source, numbers, display);
    {
        // The map lives only in this block, so its memory is freed before the contours are drawn.
        ParticleMap map = ParticleMap::fromBrightness(source, params.level, display.backgroundIsBlack);
        if (scanMap(map, kBrightnessMapRules, params.filter, sink, progress).cancelled)
            return finished(AnalysisOutcome::Cancelled);
    }

    const PixelBytes line = colourToPixelBytes(display.lineColour);
    std::vector<Point> contour;
    for (std::size_t id = 0; id < sink.contours.size(); ++id) {
        sink.contours.get(id, contour);
        for (const Point& p : contour)
            putPixel(numbers, p.x, p.y, line);
    }
    progress.step(h); // the end of the run, not a poll point
    if (sink.count == 0)
        return finished(AnalysisOutcome::NothingFound);

    ContourResult result;
    result.outcome = AnalysisOutcome::Done;
    result.count = sink.count;
    result.numbersPicture = std::move(numbers);
    return result;
}

} // namespace

ContourResult run(
    const ColourContoursParams& params, const Picture& picture, const DisplayOptions& display, Progress& progress)
{
    // The run spans the picture's height, which the final step(h) in extract reaches.
    ProgressRun progressRun(progress, picture.height());
    try {
        if (picture.format() == PixelFormat::Bit24)
            return extract(params, picture, display, progress);
        // The 24-bit temporary lives until extract returns, so the sink's reference to the source
        // stays valid for the whole scan.
        return extract(params, picture.toBit24(), display, progress);
    } catch (const std::bad_alloc&) {
        return finished(AnalysisOutcome::NoResources);
    }
}

} // namespace sift
