// Benchmark of the extended particle measures: the flour analysis of a 2400 x 3500 1-bit picture with
// about 12 000 particles, with and without Measures::Extended, both with and without drawing the
// pictures. The cases alternate in one process, best of nine each; the ratio is the extended run's
// time over the standard one's.
//
//   bench_measures_bench
//   bench_measures_bench standard|extended [RUNS [none]]
//
// The second form runs only one of the cases, RUNS times (default 20), with pictures (without them
// given none), for a profiler or
// an instruction count (perf stat -e instructions), which a machine shared with other work does not
// disturb as it does the times.

#include "analysis/flour_analysis.h"
#include "imaging/picture.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>
#include <string_view>

using namespace sift;

namespace {

// White ellipses on black, one per cell of a jittered grid, 2 to 20 px across at random angles.
Picture makePicture(int width, int height, int particles, uint32_t seed)
{
    Picture p(width, height, PixelFormat::Bit1);
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double cell = std::sqrt(double(width) * height / particles);
    for (int r = 0; r < int(height / cell); ++r)
        for (int c = 0; c < int(width / cell); ++c) {
            const double a = 1.0 + unit(rng) * (cell * 0.42 - 1.0);
            const double b = std::max(1.0, a * (0.4 + 0.6 * unit(rng)));
            const double angle = unit(rng) * 3.14159265;
            const double cx = (c + 0.5) * cell, cy = (r + 0.5) * cell;
            for (int y = int(cy - a - 1); y <= int(cy + a + 1); ++y)
                for (int x = int(cx - a - 1); x <= int(cx + a + 1); ++x) {
                    if (x < 0 || y < 0 || x >= width || y >= height)
                        continue;
                    const double u = ((x - cx) * std::cos(angle) + (y - cy) * std::sin(angle)) / a;
                    const double v = (-(x - cx) * std::sin(angle) + (y - cy) * std::cos(angle)) / b;
                    if (u * u + v * v < 1)
                        p.row(y)[x >> 3] |= uint8_t(0x80 >> (x & 7));
                }
        }
    return p;
}

double cpuSeconds()
{
    timespec t {};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

} // namespace

int main(int argc, char** argv)
{
    const Picture picture = makePicture(2400, 3500, 12000, 7);
    DisplayOptions display;
    display.backgroundIsBlack = true;
    if (argc > 1) {
        const std::string_view mode = argv[1];
        if (mode != "standard" && mode != "extended") {
            std::fprintf(stderr, "usage: %s [standard|extended [RUNS]]\n", argv[0]);
            return 2;
        }
        const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20;
        const Drawing drawing = argc > 3 && std::string_view(argv[3]) == "none" ? Drawing::None : Drawing::Pictures;
        std::size_t shapes = 0;
        for (int i = 0; i < runs; ++i) {
            NullProgress progress;
            const FlourResult result = run(FlourParams { 0 }, picture, display, progress, drawing,
                mode == "extended" ? Measures::Extended : Measures::Standard);
            shapes += result.shapes.size();
        }
        std::printf("%s: %d runs, %zu shape measures\n", argv[1], runs, shapes);
        return 0;
    }
    for (const Drawing drawing : { Drawing::None, Drawing::Pictures }) {
        double best[2] = { 1e9, 1e9 };
        double bestCpu[2] = { 1e9, 1e9 };
        std::size_t particles = 0;
        for (int repeat = 0; repeat < 9; ++repeat)
            for (int extended = 0; extended < 2; ++extended) {
                NullProgress progress;
                const auto start = std::chrono::steady_clock::now();
                const double cpuStart = cpuSeconds();
                const FlourResult result = run(FlourParams { 0 }, picture, display, progress, drawing,
                    extended ? Measures::Extended : Measures::Standard);
                bestCpu[extended] = std::min(bestCpu[extended], cpuSeconds() - cpuStart);
                best[extended] = std::min(
                    best[extended], std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
                particles = result.particles.size();
            }
        std::printf("flour %s, %zu particles: standard %.4f s (cpu %.4f), extended %.4f s (cpu %.4f), ratio %.3f "
                    "(cpu %.3f)\n",
            drawing == Drawing::None ? "without pictures" : "with pictures", particles, best[0], bestCpu[0], best[1],
            bestCpu[1], best[1] / best[0], bestCpu[1] / bestCpu[0]);
    }
    return 0;
}
