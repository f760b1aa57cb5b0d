// Median filter level 4 (9 x 9 window, counting median) on a 2400 x 3500 24-bit picture, compared
// with one linear-filter pass on the same picture, in the same run. Also levels 1 to 3 for reference.
// Target: level 4 at most 15 times the linear pass.
//
// The runs alternate (linear, level 1 .. 4, linear, ...) and each figure is the best of its runs, in
// thread CPU time and in wall time; on a shared machine the CPU time is the fairer ratio.
#include "imaging/linear_filter.h"
#include "imaging/median_filter.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <random>
#include <time.h>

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

double threadSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

struct Best {
    double cpu = 1e9;
    double wall = 1e9;
};

template <class F> void timeOnce(Best& best, const sift::Picture& source, F filter)
{
    sift::Picture p = source;
    const double cpu0 = threadSeconds();
    const auto wall0 = Clock::now();
    filter(p);
    best.wall = std::min(best.wall, std::chrono::duration<double>(Clock::now() - wall0).count());
    best.cpu = std::min(best.cpu, threadSeconds() - cpu0);
}

} // namespace

int main()
{
    const sift::Picture source = makePicture(2400, 3500);
    sift::NullProgress none;
    Best linear;
    std::array<Best, 5> median;
    for (int round = 0; round < 4; ++round) {
        timeOnce(linear, source, [&](sift::Picture& p) { sift::linearFilter(p, 1, none); });
        for (int level = 1; level <= 4; ++level)
            timeOnce(median[std::size_t(level)], source, [&](sift::Picture& p) { sift::medianFilter(p, level, none); });
    }
    std::printf("linear filter, 1 pass:   cpu %.3f s  wall %.3f s\n", linear.cpu, linear.wall);
    for (int level = 1; level <= 4; ++level) {
        const Best& b = median[std::size_t(level)];
        std::printf("median filter, level %d: cpu %.3f s  wall %.3f s  (%.1f x linear in cpu time)\n", level, b.cpu,
            b.wall, b.cpu / linear.cpu);
    }
    const double ratio = median[4].cpu / linear.cpu;
    std::printf("level 4 / linear = %.1f in cpu time, %.1f in wall time (target <= 15): %s\n", ratio,
        median[4].wall / linear.wall, ratio <= 15 ? "ok" : "TOO SLOW");
    return ratio <= 15 ? 0 : 1;
}
