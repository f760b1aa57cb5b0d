// Benchmark of the grain analysis on generated 24-bit pictures.
//
//   bench_grain_bench          both cases
//   bench_grain_bench --quick  fewer repeats
//
// Case "kernels": a 2400 x 3500 picture with 500 kernels 60..300 px long (ellipses of random size and
// orientation, shaded and noisy, on a dark noisy ground), compared with one pass that builds the
// brightness map of the same picture in the same process (the bound: the analysis within 4 times it);
// the groats analysis of the same picture beside it (inner level 150, so the kernels are partly light).
// Case "comb": one kernel whose contour has about 50 000 points (a comb of thin teeth); the whole
// analysis, the kernel contour's measures alone, and, once, the all-pairs growing search that the
// contour replaces. Reported: the best elapsed time over the repeats.

#include "analysis/box_chord.h"
#include "analysis/contour_tracer.h"
#include "analysis/grain_analysis.h"
#include "analysis/groats_analysis.h"
#include "analysis/kernel_contour.h"
#include "analysis/particle_map.h"
#include "imaging/picture.h"
#include "kernel_pictures.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <random>
#include <string>
#include <vector>

using namespace sift;

namespace {

double seconds(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

double processorSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The best elapsed and the best processor time over the repeats (on a busy machine the processor time,
// which leaves out the waits for a core, is the steadier figure).
struct Times {
    double elapsed = 1e30;
    double processor = 1e30;
};

template <typename F> Times best(int repeats, F&& f)
{
    Times times;
    for (int i = 0; i < repeats; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const double cpu = processorSeconds();
        f();
        times.processor = std::min(times.processor, processorSeconds() - cpu);
        times.elapsed = std::min(times.elapsed, seconds(start));
    }
    return times;
}

// A comb: a spine along the bottom and thin teeth going up, so the contour runs up and down each tooth.
Picture makeComb(int teeth, int toothHeight)
{
    const int w = 3 * teeth + 40;
    const int h = toothHeight + 40;
    Picture p(w, h, PixelFormat::Bit24);
    p.fillColour(makeColour(0, 0, 0));
    auto put = [&](int x, int y) {
        uint8_t* px = p.row(y) + 3 * x;
        px[0] = 150;
        px[1] = 160;
        px[2] = 170;
    };
    for (int y = h - 30; y < h - 25; ++y)
        for (int x = 15; x < 15 + 3 * teeth; ++x)
            put(x, y);
    for (int t = 0; t < teeth; ++t)
        for (int y = 15; y < h - 30; ++y)
            put(16 + 3 * t, y);
    return p;
}

} // namespace

int main(int argc, char** argv)
{
    const bool quick = argc > 1 && std::string(argv[1]) == "--quick";
    const int repeats = quick ? 2 : 9;
    DisplayOptions display;
    NullProgress progress;

    {
        Picture p(2400, 3500, PixelFormat::Bit24);
        const int placed = bench::drawKernels(p, 500, bench::KernelLook {}, 2024);
        GrainParams params { 45, 50, 100000 };
        std::size_t kept = 0;
        const Times map = best(repeats, [&] {
            ParticleMap m = ParticleMap::fromBrightness(p, params.threshold, true);
            if (m.at(1, 1) == 7)
                std::puts("");
        });
        const Times analysis = best(repeats, [&] { kept = run(params, p, display, progress).count; });
        std::printf("kernels: 2400 x 3500, %d kernels placed, %zu kept\n", placed, kept);
        std::printf("                       elapsed     processor\n");
        std::printf("  brightness map pass  %8.2f ms  %8.2f ms\n", map.elapsed * 1e3, map.processor * 1e3);
        std::printf("  grain analysis       %8.2f ms  %8.2f ms\n", analysis.elapsed * 1e3, analysis.processor * 1e3);
        std::printf("  ratio                %8.2f     %8.2f     (bound 4)\n", analysis.elapsed / map.elapsed,
            analysis.processor / map.processor);
        std::size_t measured = 0;
        const Times groats = best(repeats, [&] {
            measured = run(GroatsParams { 45, 150, 20 }, p, display, progress).rows.size();
        });
        std::printf("  groats analysis      %8.2f ms  %8.2f ms  (%zu particles measured)\n", groats.elapsed * 1e3,
            groats.processor * 1e3, measured);
    }
    {
        const Picture comb = makeComb(26, 1000);
        GrainParams params { 45, 50, 100000 };
        std::size_t kept = 0;
        const Times analysis = best(repeats, [&] { kept = run(params, comb, display, progress).count; });
        ParticleMap m = ParticleMap::fromBrightness(comb, params.threshold, true);
        int sx = 1, sy = 1;
        m.findNext(sx, sy);
        std::vector<Point> contour;
        traceContour(m, { sx, sy }, TraceTest::One, contour);
        KernelContour kernel(comb.width(), comb.height(), params.maxSize);
        int64_t sum = 0;
        const Times measures = best(repeats, [&] {
            kernel.assign(contour);
            sum += kernel.valid(params.minSize) + kernel.length() + kernel.width() + kernel.perimeter();
        });
        std::printf("comb: %d x %d, one kernel, contour of %zu points, %zu kept\n", comb.width(), comb.height(),
            contour.size(), kept);
        std::printf("  grain analysis       %8.2f ms elapsed, %.2f ms processor (bound 50)\n", analysis.elapsed * 1e3,
            analysis.processor * 1e3);
        std::printf("  contour measures     %8.2f ms  (chord, width, perimeter; checksum %lld)\n",
            measures.elapsed * 1e3, (long long)sum);
        if (!quick) {
            const auto start = std::chrono::steady_clock::now();
            int64_t d = 0;
            std::size_t a = 0, b = 0;
            for (std::size_t j = 1; j < contour.size(); ++j)
                for (std::size_t i = j; i-- > 0;)
                    if (boxDiagonalSquared(contour[i], contour[j]) > d) {
                        d = boxDiagonalSquared(contour[i], contour[j]);
                        a = i;
                        b = j;
                    }
            std::printf("  all-pairs search     %8.2f ms  (once; same chord: %s)\n", seconds(start) * 1e3,
                a == kernel.chordFrom() && b == kernel.chordTo() && d == kernel.squaredLength() ? "yes" : "NO");
        }
    }
    return 0;
}
