/*
 * Extracts particle contours from a colour picture by brightness. Each particle found in raster
 * order is traced, and its contour cells are cleared. If it passes the perimeter filter, its
 * interior runs are cleared too, and when it does not touch the frame their source colours are
 * copied into the numbers picture. Particles that are kept are numbered at once; their contours
 * are stored and painted only after the scan. run converts other depths to 24 bits and turns any
 * allocation failure into NoResources.
 */
#include "analysis/kontur24bit.h"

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

ContourResult extract(
    const Kontur24BitParams& params, const Picture& source, const DisplayOptions& display, Progress& progress)
{
    const int w = source.width();
    const int h = source.height();
    Picture numbers;
    try {
        numbers = makeWhitePicture(w, h);
    } catch (const ImageError&) {
        return finished(AnalysisOutcome::NoResources);
    }

    ParticleMap map = ParticleMap::fromBrightness(source, params.level, display.backgroundIsBlack);
    uint8_t* const cells = map.data();
    ContourStore kept;
    std::vector<Point> contour;
    contour.reserve(4096);
    std::size_t count = 0;

    // Copies the source pixels x0 .. x1 of row y into the numbers picture.
    auto copyRun = [&](int x0, int x1, int y) {
        if (x0 <= x1)
            std::memcpy(numbers.row(y) + 3 * std::size_t(x0), source.row(y) + 3 * std::size_t(x0),
                3 * std::size_t(x1 - x0 + 1));
    };

    // The scan position lives in sx, sy across iterations, starting at (1, 1).
    int sx = 1;
    int sy = 1;
    while (map.findNext(sx, sy)) {
        traceContour(map, { sx, sy }, TraceTest::One, contour);
        const std::size_t n = contour.size();
        const bool touches = touchesFrame(contour, w - 2, h - 2);
        const bool longEnough = int64_t(n) >= int64_t(params.filter);
        // Clearing the contour first means runs stop at it and the particle cannot be found again.
        for (const Point& p : contour)
            cells[map.index(p.x, p.y)] = 0;

        if (longEnough) {
            // The last contour point is skipped; a run is cleared only while its cells equal 1.
            for (std::size_t i = 0; i + 1 < n; ++i) {
                const int x = contour[i].x;
                const int y = contour[i].y;
                uint8_t* const row = cells + map.index(0, y);
                int right = x + 1;
                while (row[right] == 1)
                    row[right++] = 0;
                int left = x - 1;
                while (row[left] == 1)
                    row[left--] = 0;
                // Particles on the frame are still cleared but leave the picture white.
                if (!touches) {
                    copyRun(x + 1, right - 1, y);
                    copyRun(left + 1, x - 1, y);
                }
            }
        }

        if (!touches && longEnough) {
            kept.add(contour);
            // A contour with only one point is kept for painting but gets no number and does not
            // count.
            if (n >= 2) {
                ++count;
                drawNumber(numbers, contour[0].x, contour[0].y, std::to_string(count), display.textColour,
                    display.transparentText);
            }
        }

        // Each particle is a poll point; a cancel here drops everything drawn so far.
        if (!progress.step(sy))
            return finished(AnalysisOutcome::Cancelled);
    }

    // Contours are painted last, so their pixels cover any copied colours and digits beneath them.
    const PixelBytes line = colourToPixelBytes(display.lineColour);
    for (std::size_t id = 0; id < kept.size(); ++id) {
        kept.get(id, contour);
        for (const Point& p : contour)
            putPixel(numbers, p.x, p.y, line);
    }
    progress.step(h); // the end of the run, not a poll point
    // Counts only numbered particles, so painted single-point contours alone still give
    // NothingFound.
    if (count == 0)
        return finished(AnalysisOutcome::NothingFound);

    ContourResult result;
    result.outcome = AnalysisOutcome::Done;
    result.count = count;
    result.numbersPicture = std::move(numbers);
    return result;
}

} // namespace

ContourResult run(
    const Kontur24BitParams& params, const Picture& picture, const DisplayOptions& display, Progress& progress)
{
    ProgressRun progressRun(progress, picture.height());
    try {
        if (picture.format() == PixelFormat::Bit24)
            return extract(params, picture, display, progress);
        // The converted picture is a temporary that lives until extract returns.
        return extract(params, picture.toBit24(), display, progress);
    } catch (const std::bad_alloc&) {
        return finished(AnalysisOutcome::NoResources);
    }
}

} // namespace sift
