/*
 * In-place colour commands on a Picture: inversion, autocontrast, per-channel equalization and
 * background levelling. Each returns an AdjustResult holding an outcome and a flag that is set
 * when a 4- or 8-bit picture was first converted to 24 bits. That conversion runs before the
 * checks for a degenerate range, so a converted picture stays converted even when its pixels are
 * then left alone. The mapping commands build a 256-entry table once and pass every channel byte
 * through it, with clampToByte rounding and clamping.
 */
#include "imaging/colour_commands.h"

#include "imaging/brightness_histogram.h"

#include <array>
#include <cmath>

namespace sift {

uint8_t clampToByte(double x)
{
    if (x > 255)
        return 255;
    if (x >= 0)
        return uint8_t(std::nearbyint(x)); // the default rounding mode: halves to even
    return 0;
}

bool convertPalettedToBit24(Picture& picture)
{
    if (picture.format() != PixelFormat::Bit4 && picture.format() != PixelFormat::Bit8)
        return false;
    // The converted picture replaces the original by assignment, so callers keep using the same
    // Picture object.
    picture = picture.toBit24();
    return true;
}

AdjustResult invertPicture(Picture& picture)
{
    if (picture.empty())
        return { AdjustOutcome::EmptyPicture, false };
    if (picture.format() == PixelFormat::Bit1) {
        // Rounded-up byte count of a packed 1-bit row: width 10 gives 9 / 8 + 1 = 2 bytes; any
        // bytes of the row after these are left alone.
        const int bytes = (picture.width() - 1) / 8 + 1;
        for (int y = 0; y < picture.height(); ++y) {
            uint8_t* p = picture.row(y);
            for (int i = 0; i < bytes; ++i)
                p[i] = uint8_t(~p[i]);
        }
        return { AdjustOutcome::Done, false };
    }
    // Conversion comes before the depth test so that a 4- or 8-bit picture reaches the 24-bit
    // loop; 15-, 16- and 32-bit pictures pass through unconverted and are refused.
    const bool converted = convertPalettedToBit24(picture);
    if (picture.format() != PixelFormat::Bit24)
        return { AdjustOutcome::NotColour, false };
    const std::size_t bytes = std::size_t(picture.width()) * 3;
    for (int y = 0; y < picture.height(); ++y) {
        uint8_t* p = picture.row(y);
        for (std::size_t i = 0; i < bytes; ++i)
            p[i] = uint8_t(255 - p[i]);
    }
    return { AdjustOutcome::Done, converted };
}

namespace {

// Refuses empty pictures and depths other than 4, 8 and 24 bits; converts 4 and 8 bits.
bool prepareColour(Picture& picture, AdjustResult& result)
{
    if (picture.empty()) {
        result = { AdjustOutcome::EmptyPicture, false };
        return false;
    }
    if (picture.format() != PixelFormat::Bit4 && picture.format() != PixelFormat::Bit8
        && picture.format() != PixelFormat::Bit24) {
        result = { AdjustOutcome::NotColour, false };
        return false;
    }
    result = { AdjustOutcome::Done, convertPalettedToBit24(picture) };
    return true;
}

} // namespace

AdjustResult autocontrast(Picture& picture)
{
    AdjustResult result;
    if (!prepareColour(picture, result))
        return result;
    const int w = picture.width();
    // low and high start at opposite extremes so that the first pixel sets both.
    int low = 255, high = 0;
    for (int y = 0; y < picture.height(); ++y) {
        const uint8_t* p = picture.row(y);
        for (int x = 0; x < w; ++x, p += 3) {
            const int b = pixelBrightness(p);
            if (b < low)
                low = b;
            if (b > high)
                high = b;
        }
    }
    // A full range would make the table the identity, so the pixels are skipped and the outcome
    // stays Done.
    if (low == 0 && high == 255)
        return result;
    if (high == low) {
        result.outcome = AdjustOutcome::SingleBrightness;
        return result;
    }
    std::array<uint8_t, 256> map;
    // Example: low 50 and high 200 map channel 50 to 0, 125 to clampToByte(127.5) = 128 and 200 to
    // 255; channel 30 gives a negative value, clamped to 0.
    for (int c = 0; c < 256; ++c)
        map[c] = clampToByte(double(c - low) / double(high - low) * 255.0);
    for (int y = 0; y < picture.height(); ++y) {
        uint8_t* p = picture.row(y);
        // The table is applied to each channel byte, not to the brightness, so every channel is
        // scaled by the same factor.
        for (int i = 0; i < 3 * w; ++i)
            p[i] = map[p[i]];
    }
    return result;
}

AdjustResult equalize(Picture& picture, EqualizationDivisor divisor)
{
    AdjustResult result;
    if (!prepareColour(picture, result))
        return result;
    const int w = picture.width();
    std::array<int, 3> low { 255, 255, 255 }, high { 0, 0, 0 };
    for (int y = 0; y < picture.height(); ++y) {
        const uint8_t* p = picture.row(y);
        for (int x = 0; x < w; ++x, p += 3)
            for (int c = 0; c < 3; ++c) {
                if (p[c] < low[c])
                    low[c] = p[c];
                if (p[c] > high[c])
                    high[c] = p[c];
            }
    }
    std::array<std::array<uint8_t, 256>, 3> map;
    for (int c = 0; c < 3; ++c) {
        // Example with Sum: min 40 and max 200 give divisor 240, so 200 maps to 160 / 240 * 255 =
        // 170. The zero test runs before any pixel is written, so a refused picture changes only
        // by its conversion.
        const int d = divisor == EqualizationDivisor::Range ? high[c] - low[c] : high[c] + low[c];
        if (d == 0) {
            result.outcome = AdjustOutcome::ZeroDivisor;
            return result;
        }
        for (int v = 0; v < 256; ++v)
            map[c][v] = clampToByte(double(v - low[c]) / double(d) * 255.0);
    }
    for (int y = 0; y < picture.height(); ++y) {
        uint8_t* p = picture.row(y);
        for (int x = 0; x < w; ++x, p += 3)
            for (int c = 0; c < 3; ++c)
                p[c] = map[c][p[c]];
    }
    return result;
}

AdjustResult levelBackground(Picture& picture)
{
    if (picture.empty())
        return { AdjustOutcome::EmptyPicture, false };
    if (picture.format() != PixelFormat::Bit24)
        return { AdjustOutcome::NotColour, false };
    // The median is taken over the same (B + G + R) div 3 brightness that pixelBrightness
    // computes, so the comparison below uses matching values. Only darker pixels become a grey of
    // brightness m; lighter ones keep their colour.
    const int m = brightnessHistogram(picture).median();
    for (int y = 0; y < picture.height(); ++y) {
        uint8_t* p = picture.row(y);
        for (int x = 0; x < picture.width(); ++x, p += 3)
            if (pixelBrightness(p) < m)
                p[0] = p[1] = p[2] = uint8_t(m);
    }
    return { AdjustOutcome::Done, false };
}

} // namespace sift
