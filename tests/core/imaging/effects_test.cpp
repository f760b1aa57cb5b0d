/*
 * Checks applyEffect and the per-value helpers against worked numbers and against plain
 * pixel-by-pixel rewrites of the same formulas (directEffect, directSmoothing), run on seeded
 * random 24-bit pictures so every failure repeats. Each comparison copies one picture, applies the
 * library call to one copy and the rewrite to the other, then demands byte equality. StopAfter
 * stands in for a user who cancels: it records what applyEffect reports through Progress and asks
 * to stop after a set number of steps. The last test checks that 1-bit and empty pictures are
 * refused with distinct outcomes.
 */
#include "imaging/effects.h"

#include <gtest/gtest.h>

#include <random>

using namespace sift;

namespace {

// Fills all 3 * w colour bytes of each row from rng, so the picture depends only on the
// generator's seed and how far it has already been drawn.
Picture randomColour(std::mt19937& rng, int w, int h)
{
    Picture p(w, h, PixelFormat::Bit24);
    std::uniform_int_distribution<int> value(0, 255);
    for (int y = 0; y < h; ++y)
        for (int i = 0; i < 3 * w; ++i)
            p.row(y)[i] = uint8_t(value(rng));
    return p;
}

// Clamps before the caller narrows to uint8_t, so 285 becomes 255 rather than wrapping to 29, and
// -40 becomes 0.
int clamp255(int v)
{
    return v < 0 ? 0 : v > 255 ? 255 : v;
}

// The formulas written out once more, pixel by pixel, for comparison with applyEffect.
void directEffect(Picture& p, Effect effect, int q)
{
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x) {
            uint8_t* px = p.row(y) + 3 * x;
            // The mean is taken before the channel loop writes px, so all three channels use the
            // same value; 10, 100, 200 gives 310 / 3 = 103.
            const int m = (px[0] + px[1] + px[2]) / 3;
            // Decided once per pixel: with q 0 only a mean of 255 inverts, with q 255 every mean
            // does.
            const bool invert = effect == Effect::PartialInversion && m >= 255 - q;
            for (int c = 0; c < 3; ++c) {
                const int v = px[c];
                int r = v;
                switch (effect) {
                case Effect::Contrast: {
                    // Positive amounts scale by 3q and negative by 2q; t pushes v away from 127,
                    // or toward it when a is negative. For v 200, q 100: t = 73 * 300 / 255 = 85,
                    // giving 285, clamped to 255.
                    const int a = q >= 0 ? 3 * q : 2 * q;
                    const int t = (std::abs(127 - v) * a) / 255;
                    r = v > 127 ? v + t : v - t;
                    break;
                }
                case Effect::Brightness:
                    // Raising moves v by a share of its headroom to 255, lowering by a share of v
                    // itself. For v 100, q 50: 155 * 100 / 255 = 60, giving 160.
                    r = q >= 0 ? v + ((255 - v) * 2 * q) / 255 : v - (v * 2 * -q) / 255;
                    break;
                case Effect::Saturation: {
                    // At q 0 the factor is 255 and v is kept; -100 gives 0, leaving the mean; 100
                    // gives 510, doubling the distance from the mean.
                    const int a = q >= 0 ? 255 + (255 * q) / 100 : 255 - (255 * -q) / 100;
                    r = m + ((v - m) * a) / 255;
                    break;
                }
                case Effect::Illumination:
                    // The mirror of brightness: raising scales by v, so 0 stays 0, and lowering
                    // scales by the headroom.
                    r = q >= 0 ? v + (v * 2 * q) / 255 : v - ((255 - v) * 2 * -q) / 255;
                    break;
                case Effect::PartialInversion:
                    r = invert ? 255 - v : v;
                    break;
                // Left unchanged here; smoothing is compared through directSmoothing instead.
                case Effect::Smoothing:
                    break;
                }
                px[c] = uint8_t(clamp255(r));
            }
        }
}

// One smoothing pass as written: in place, rows from the top, columns from the left.
void directSmoothing(Picture& p)
{
    // The one-pixel border is skipped, so pictures under 3 pixels wide or high are untouched.
    // Reads come from p itself, so the upper and left neighbours already hold this pass's values.
    for (int y = 1; y <= p.height() - 2; ++y)
        for (int x = 1; x <= p.width() - 2; ++x)
            for (int c = 0; c < 3; ++c) {
                auto at = [&](int xx, int yy) { return int(p.row(yy)[3 * xx + c]); };
                // The average of the four neighbours, truncated by the shift; the pixel's own
                // value is not included.
                p.row(y)[3 * x + c] = uint8_t((at(x, y - 1) + at(x, y + 1) + at(x - 1, y) + at(x + 1, y)) >> 2);
            }
}

// Records the maximum given to begin, the last position and count of steps, and whether end ran;
// step returns false once the count reaches the limit.
class StopAfter final : public Progress {
public:
    explicit StopAfter(long steps)
        : m_limit(steps)
    {
    }
    void begin(long max) override { maximum = max; }
    bool step(long position) override
    {
        last = position;
        // With a limit of 3, the first two calls return true and the third returns false.
        return ++steps < m_limit;
    }
    void end() override { ended = true; }
    long maximum = -1;
    long last = 0;
    long steps = 0;
    bool ended = false;

private:
    long m_limit;
};

} // namespace

TEST(Effects, WorkedValues)
{
    const struct {
        Effect effect;
        int v;
        int p;
        int expected;
    } cases[] = {
        { Effect::Contrast, 200, 100, 255 }, // 200 + (73 * 300) / 255 = 285
        { Effect::Contrast, 50, 100, 0 }, // 50 - (77 * 300) / 255 = -40
        { Effect::Contrast, 200, -100, 143 }, // 200 + (73 * -200) / 255
        { Effect::Contrast, 50, -100, 110 }, // 50 - (77 * -200) / 255 = 50 + 60
        { Effect::Contrast, 127, 100, 127 },
        { Effect::Brightness, 100, 50, 160 },
        { Effect::Brightness, 100, -50, 61 },
        { Effect::Brightness, 255, 100, 255 },
        { Effect::Illumination, 200, 50, 255 }, // 278
        { Effect::Illumination, 200, -50, 179 },
        { Effect::Illumination, 0, 100, 0 },
    };
    for (const auto& c : cases) {
        const int got = c.effect == Effect::Contrast ? contrastValue(c.v, c.p)
            : c.effect == Effect::Brightness         ? brightnessValue(c.v, c.p)
                                                     : illuminationValue(c.v, c.p);
        EXPECT_EQ(got, c.expected) << int(c.effect) << " v=" << c.v << " p=" << c.p;
    }
    // A zero amount must leave every value from 0 to 255 unchanged.
    for (int v = 0; v < 256; ++v) {
        EXPECT_EQ(contrastValue(v, 0), v);
        EXPECT_EQ(brightnessValue(v, 0), v);
        EXPECT_EQ(illuminationValue(v, 0), v);
        EXPECT_EQ(saturationValue(v, 100, 0), v);
    }
}

TEST(Effects, SaturationGreysAtMinus100AndDoublesDistanceAt100)
{
    Picture p(1, 1, PixelFormat::Bit24);
    p.row(0)[0] = 10;
    p.row(0)[1] = 100;
    p.row(0)[2] = 200; // mean 103
    Picture grey = p;
    NullProgress none;
    applyEffect(grey, Effect::Saturation, -100, none);
    EXPECT_EQ(grey.row(0)[0], 103);
    EXPECT_EQ(grey.row(0)[1], 103);
    EXPECT_EQ(grey.row(0)[2], 103);
    // With 100 the factor is 510, twice 255, so each channel's distance from the mean of 103
    // doubles before clamping.
    applyEffect(p, Effect::Saturation, 100, none);
    EXPECT_EQ(p.row(0)[0], 0); // 103 - 186
    EXPECT_EQ(p.row(0)[1], 97); // 103 - 6
    EXPECT_EQ(p.row(0)[2], 255); // 103 + 194
}

TEST(Effects, PartialInversionThreshold)
{
    Picture p(3, 1, PixelFormat::Bit24);
    p.fillColour(makeColour(255, 255, 255));
    p.row(0)[3] = 254; // brightness 254
    p.row(0)[6] = p.row(0)[7] = p.row(0)[8] = 0;
    Picture zero = p;
    NullProgress none;
    // With 0, only a mean of 255 meets m >= 255, so the mean-254 pixel and the black one are kept.
    applyEffect(zero, Effect::PartialInversion, 0, none);
    EXPECT_EQ(zero.row(0)[0], 0); // only pure white
    EXPECT_EQ(zero.row(0)[3], 254);
    EXPECT_EQ(zero.row(0)[6], 0);
    // With 255 the threshold is 0 and every pixel inverts.
    applyEffect(p, Effect::PartialInversion, 255, none);
    EXPECT_EQ(p.row(0)[0], 0);
    EXPECT_EQ(p.row(0)[3], 1);
    EXPECT_EQ(p.row(0)[6], 255);
}

TEST(Effects, RandomPicturesMatchFormulas)
{
    std::mt19937 rng(8);
    const Effect effects[]
        = { Effect::Contrast, Effect::Brightness, Effect::Saturation, Effect::Illumination, Effect::PartialInversion };
    NullProgress none;
    for (int trial = 0; trial < 300; ++trial) {
        const Effect effect = effects[trial % 5];
        // Effects cycle by trial % 5, 60 trials each, with amounts drawn from each effect's own
        // allowed range.
        const int p = std::uniform_int_distribution<int>(effectMinimum(effect), effectMaximum(effect))(rng);
        Picture fast = randomColour(rng, 9, 4);
        Picture direct = fast;
        ASSERT_EQ(applyEffect(fast, effect, p, none).outcome, AdjustOutcome::Done);
        directEffect(direct, effect, p);
        ASSERT_EQ(fast, direct) << "effect " << int(effect) << " p " << p;
    }
}

TEST(Effects, SmoothingPassesInPlaceAndKeepsBorders)
{
    std::mt19937 rng(9);
    for (int trial = 0; trial < 100; ++trial) {
        // Sizes start at 1 so pictures with no interior pixels are covered, and 0 passes must
        // leave the picture as it was.
        const int w = std::uniform_int_distribution<int>(1, 14)(rng);
        const int h = std::uniform_int_distribution<int>(1, 14)(rng);
        const int passes = std::uniform_int_distribution<int>(0, 4)(rng);
        Picture fast = randomColour(rng, w, h);
        Picture direct = fast;
        NullProgress none;
        ASSERT_EQ(applyEffect(fast, Effect::Smoothing, passes, none).outcome, AdjustOutcome::Done);
        for (int k = 0; k < passes; ++k)
            directSmoothing(direct);
        ASSERT_EQ(fast, direct);
    }
    // The upper and left neighbours are already smoothed. A lone white pixel at (2, 2) of a black
    // 5 x 5 picture: (2, 1) and (1, 2) become 63, (3, 1) gets 63 >> 2 = 15 from its left, (2, 2) itself
    // (63 + 63) >> 2 = 31, and (3, 2) (15 + 31) >> 2 = 11.
    Picture dot(5, 5, PixelFormat::Bit24);
    dot.row(2)[6] = 255;
    smoothingPass(dot);
    EXPECT_EQ(dot.row(1)[6], 63);
    EXPECT_EQ(dot.row(2)[3], 63);
    EXPECT_EQ(dot.row(1)[9], 15);
    EXPECT_EQ(dot.row(2)[6], 31);
    EXPECT_EQ(dot.row(2)[9], 11);
    EXPECT_EQ(dot.row(2)[0], 0); // border
}

TEST(Effects, SmoothingStopsWhenAsked)
{
    Picture p(8, 8, PixelFormat::Bit24);
    StopAfter stop(3);
    // 50 passes are announced to begin; the third step returns false, so the run is cancelled at
    // position 3, and end is still called.
    EXPECT_EQ(applyEffect(p, Effect::Smoothing, 50, stop).outcome, AdjustOutcome::Cancelled);
    EXPECT_EQ(stop.maximum, 50);
    EXPECT_EQ(stop.steps, 3);
    EXPECT_EQ(stop.last, 3);
    EXPECT_TRUE(stop.ended);
}

TEST(Effects, RefusesOtherDepths)
{
    Picture bits(8, 8, PixelFormat::Bit1);
    NullProgress none;
    EXPECT_EQ(applyEffect(bits, Effect::Brightness, 10, none).outcome, AdjustOutcome::NotColour);
    Picture empty;
    EXPECT_EQ(applyEffect(empty, Effect::Brightness, 10, none).outcome, AdjustOutcome::EmptyPicture);
}
