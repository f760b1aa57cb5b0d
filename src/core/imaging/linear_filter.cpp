/*
 * Runs the weighted 3 x 3 smoothing filter. linearFilter validates the picture, converts it,
 * clamps the pass count and opens one ProgressRun for all passes. It then calls linearFilterPass
 * once per pass, offsetting the row count so that progress climbs steadily across passes.
 */
#include "imaging/linear_filter.h"

#include <algorithm>

namespace sift {

bool linearFilterPass(Picture& picture, Progress& progress, long rowsBefore)
{
    const int w = picture.width();
    const int h = picture.height();
    // This guards direct callers; linearFilter already refuses such pictures.
    if (w < 3 || h < 3)
        return true;
    const int last = 3 * (w - 1); // first byte of the right border pixel
    for (int y = 0; y + 2 < h; ++y) {
        const uint8_t* a = picture.row(y);
        uint8_t* b = picture.row(y + 1);
        const uint8_t* c = picture.row(y + 2);
        // The weights sum to 16, so >> 4 keeps the result within 0..255 and leaves a flat area
        // unchanged.
        for (int i = 3; i < last; ++i)
            b[i] = uint8_t((a[i - 3] + 2 * a[i] + a[i + 3] + 2 * b[i - 3] + 4 * b[i] + 2 * b[i + 3] + c[i - 3]
                               + 2 * c[i] + c[i + 3])
                >> 4);
        // Pass k reports rows k(H - 2) + 1 through (k + 1)(H - 2).
        if (!progress.step(rowsBefore + y + 1))
            return false;
    }
    return true;
}

AdjustResult linearFilter(Picture& picture, int passes, Progress& progress)
{
    if (picture.empty())
        return { AdjustOutcome::EmptyPicture, false };
    if (picture.width() < 3 || picture.height() < 3)
        return { AdjustOutcome::TooSmall, false };
    passes = std::clamp(passes, kLinearFilterMinLevel, kLinearFilterMaxLevel);
    AdjustResult result;
    if (picture.format() != PixelFormat::Bit24) {
        // The converted picture replaces the caller's and stays 24-bit afterwards; converted tells
        // the caller so.
        picture = picture.toBit24();
        result.converted = true;
    }
    const long rows = picture.height() - 2;
    ProgressRun run(progress, rows * passes);
    for (int k = 0; k < passes; ++k)
        if (!linearFilterPass(picture, progress, rows * k)) {
            result.outcome = AdjustOutcome::Cancelled;
            return result;
        }
    return result;
}

} // namespace sift
