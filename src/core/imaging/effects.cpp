/*
 * Adjusts the colours of a 24-bit picture in place. Contrast, brightness and illumination each
 * build a 256-entry table from their per-value formula and map every channel byte through it with
 * applyTable. Saturation and partial inversion need each pixel's channel mean, so they work pixel
 * by pixel. Smoothing repeats smoothingPass p times under one ProgressRun. applyEffect checks the
 * picture, clamps p to the range that effectMinimum and effectMaximum give, and then dispatches on
 * the effect.
 */
#include "imaging/effects.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace sift {

namespace {

// The formulas can leave 0..255. For example, contrastValue(255, 100) computes 405, which becomes
// 255 here instead of wrapping to 149 in the narrowing cast.
uint8_t clampInt(int v)
{
    return uint8_t(std::clamp(v, 0, 255));
}

// Applies a per-value table to all three channels of every pixel.
void applyTable(Picture& picture, const std::array<uint8_t, 256>& table)
{
    // Only the width * 3 pixel bytes of each row are mapped. One table serves blue, green and red,
    // so the channel of a byte does not matter.
    const int bytes = picture.width() * 3;
    for (int y = 0; y < picture.height(); ++y) {
        uint8_t* p = picture.row(y);
        for (int i = 0; i < bytes; ++i)
            p[i] = table[p[i]];
    }
}

} // namespace

int effectMinimum(Effect effect)
{
    return effect == Effect::Smoothing || effect == Effect::PartialInversion ? 0 : -100;
}

int effectMaximum(Effect effect)
{
    return effect == Effect::PartialInversion ? 255 : 100;
}

uint8_t contrastValue(int v, int p)
{
    // contrastValue(0, -100) gives a = -200 and t = -25400 / 255 = -99, so the result is 0 - (-99)
    // = 99. A negative p pulls values toward the middle.
    const int a = p >= 0 ? 3 * p : 2 * p;
    const int t = (std::abs(127 - v) * a) / 255;
    return clampInt(v > 127 ? v + t : v - t);
}

uint8_t brightnessValue(int v, int p)
{
    // A positive p moves v toward 255 in proportion to the room above it, and a negative p moves
    // it toward 0 in proportion to v. For v = 100 and p = 50 the result is 100 + 15500 / 255 =
    // 160.
    return clampInt(p >= 0 ? v + ((255 - v) * 2 * p) / 255 : v - (v * 2 * std::abs(p)) / 255);
}

uint8_t illuminationValue(int v, int p)
{
    // This mirrors brightness, so bright values move the most. For v = 200 and p = 100 the result
    // is 200 + 156 = 356, clamped to 255.
    return clampInt(p >= 0 ? v + (v * 2 * p) / 255 : v - ((255 - v) * 2 * std::abs(p)) / 255);
}

uint8_t saturationValue(int v, int mean, int p)
{
    // a is 255 times the gain on the distance from the mean. p = -100 gives 0, so every channel
    // becomes the mean (grey). p = 100 gives 510, which doubles the distance.
    const int a = p >= 0 ? 255 + (255 * p) / 100 : 255 - (255 * std::abs(p)) / 100;
    return clampInt(mean + ((v - mean) * a) / 255);
}

void smoothingPass(Picture& picture)
{
    const int w = picture.width();
    const int h = picture.height();
    // A picture under 3 pixels in either direction has no interior, so neither loop runs and the
    // picture is unchanged.
    for (int y = 1; y + 1 < h; ++y) {
        const uint8_t* up = picture.row(y - 1);
        uint8_t* p = picture.row(y);
        const uint8_t* down = picture.row(y + 1);
        // i counts bytes, so i - 3 and i + 3 address the same channel of the left and right
        // pixels.
        for (int i = 3; i < 3 * (w - 1); ++i)
            p[i] = uint8_t((up[i] + down[i] + p[i - 3] + p[i + 3]) >> 2);
    }
}

AdjustResult applyEffect(Picture& picture, Effect effect, int p, Progress& progress)
{
    if (picture.empty())
        return { AdjustOutcome::EmptyPicture, false };
    if (picture.format() != PixelFormat::Bit24)
        return { AdjustOutcome::NotColour, false };
    p = std::clamp(p, effectMinimum(effect), effectMaximum(effect));
    std::array<uint8_t, 256> table;
    switch (effect) {
    case Effect::Contrast:
        for (int v = 0; v < 256; ++v)
            table[v] = contrastValue(v, p);
        applyTable(picture, table);
        break;
    case Effect::Brightness:
        for (int v = 0; v < 256; ++v)
            table[v] = brightnessValue(v, p);
        applyTable(picture, table);
        break;
    case Effect::Illumination:
        for (int v = 0; v < 256; ++v)
            table[v] = illuminationValue(v, p);
        applyTable(picture, table);
        break;
    case Effect::Saturation:
        for (int y = 0; y < picture.height(); ++y) {
            uint8_t* px = picture.row(y);
            for (int x = 0; x < picture.width(); ++x, px += 3) {
                const int mean = (px[0] + px[1] + px[2]) / 3;
                for (int c = 0; c < 3; ++c)
                    px[c] = saturationValue(px[c], mean, p);
            }
        }
        break;
    case Effect::PartialInversion:
        for (int y = 0; y < picture.height(); ++y) {
            uint8_t* px = picture.row(y);
            // p = 0 inverts only pixels whose mean is 255, and p = 255 inverts every pixel.
            for (int x = 0; x < picture.width(); ++x, px += 3)
                if ((px[0] + px[1] + px[2]) / 3 >= 255 - p)
                    for (int c = 0; c < 3; ++c)
                        px[c] = uint8_t(255 - px[c]);
        }
        break;
    case Effect::Smoothing: {
        // With no passes to run, no progress run is opened.
        if (p == 0)
            break;
        ProgressRun run(progress, p);
        for (int k = 1; k <= p; ++k) {
            smoothingPass(picture);
            // On cancel, the passes already done stay in the picture.
            if (!progress.step(k))
                return { AdjustOutcome::Cancelled, false };
        }
        break;
    }
    }
    // No effect converts the picture, so converted is always false.
    return { AdjustOutcome::Done, false };
}

} // namespace sift
