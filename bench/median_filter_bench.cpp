// Median filter level 4 (9 x 9 window, counting median) on a 2400 x 3500 24-bit picture, compared
// with one linear-filter pass on the same picture, in the same run. Also levels 1 to 3 for reference.
// Target: level 4 at most 15 times the linear pass.
#include "imaging/linear_filter.h"
#include "imaging/median_filter.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>

namespace {

using Clock = std::chrono::steady_clock;

sift::Picture makePicture(int w, int h)
{
    // Smooth shading with noise, so that medians move as on a scanned picture.
    sift::Picture p(w, h, sift::PixelFormat::Bit24);
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> noise(-40, 40);
    for (int y = 0; y < h; ++y) {
        uint8_t* r = p.row(y);
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c)
                r[3 * x + c] = uint8_t(std::clamp((x / 11 + y / 17 + 60 * c) % 256 + noise(rng), 0, 255));
    }
    return p;
}

template <class F> double bestOf(int runs, const sift::Picture& source, F filter)
{
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        sift::Picture p = source;
        const auto start = Clock::now();
        filter(p);
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best;
}

} // namespace

int main()
{
    const sift::Picture source = makePicture(2400, 3500);
    sift::NullProgress none;
    const double linear = bestOf(5, source, [&](sift::Picture& p) { sift::linearFilter(p, 1, none); });
    std::printf("linear filter, 1 pass:   %.3f s\n", linear);
    double level4 = 0;
    for (int level = 1; level <= 4; ++level) {
        const double t = bestOf(3, source, [&](sift::Picture& p) { sift::medianFilter(p, level, none); });
        std::printf("median filter, level %d: %.3f s  (%.1f x linear)\n", level, t, t / linear);
        if (level == 4)
            level4 = t;
    }
    const double ratio = level4 / linear;
    std::printf("level 4 / linear = %.1f (target <= 15): %s\n", ratio, ratio <= 15 ? "ok" : "TOO SLOW");
    return ratio <= 15 ? 0 : 1;
}
