/*
 * Turns a picture into a 1-bit picture by a brightness window. run passes 24-bit input straight on
 * and converts other formats first; binarize24 then looks each pixel's B + G + R up in a table and
 * sets the bits of white pixels, polling progress after every row.
 */
#include "analysis/binarization.h"

#include "base/progress.h"

#include <array>

namespace sift {

namespace {

BinarizationResult binarize24(const BinarizationParams& params, const Picture& source, Progress& progress)
{
    const int w = source.width();
    const int h = source.height();
    // White for the sums B + G + R whose mean lies in the window.
    std::array<uint8_t, 766> white {};
    // The largest sum is 3 * 255 = 765, so 766 entries cover every pixel. With lower 35, sum 104
    // gives mean 34 and stays black, while 105 gives 35 and turns white.
    for (int sum = 0; sum < 766; ++sum)
        white[std::size_t(sum)] = uint8_t(sum / 3 >= params.lower && sum / 3 <= params.upper);

    BinarizationResult result;
    Picture out(w, h, PixelFormat::Bit1);
    out.setDpi(source.dpiX(), source.dpiY());
    for (int y = 0; y < h; ++y) {
        const uint8_t* src = source.row(y);
        uint8_t* dst = out.row(y);
        // Bits are packed most significant first: x = 10 sets 0x20 in byte 1.
        for (int x = 0; x < w; ++x, src += 3)
            if (white[std::size_t(src[0]) + src[1] + src[2]])
                dst[x >> 3] |= uint8_t(0x80 >> (x & 7));
        // A cancel returns a default picture and drops the rows done so far.
        if (!progress.step(y)) {
            result.cancelled = true;
            return result;
        }
    }
    result.picture = std::move(out);
    return result;
}

} // namespace

BinarizationResult run(const BinarizationParams& params, const Picture& picture, Progress& progress)
{
    // The range is the height, matching the row index passed to step.
    ProgressRun progressRun(progress, picture.height());
    if (picture.format() == PixelFormat::Bit24)
        return binarize24(params, picture, progress);
    return binarize24(params, picture.toBit24(), progress);
}

} // namespace sift
