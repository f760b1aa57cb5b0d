// Benchmark of the flour engine on generated 1-bit pictures.
//
//   bench_particle_bench            times both pictures and measures peak memory (a fresh process per case)
//   bench_particle_bench --quick    the small picture only
//   bench_particle_bench --peak SIZE CASE   (internal) one case in this process, prints VmHWM in KiB
//
// SIZE is "small" (2400 x 3500, about 10 000 particles) or "large" (9900 x 14000, 1200 dpi A4, about
// 200 000 particles); CASE is "baseline", "bare" (engine without drawing) or "drawn" (engine with both
// pictures). The baseline decodes the 1-bit rows into a byte map and reads that map once; its map comes
// from the same allocator as the engine's (populated huge pages for large blocks), so both pay the same
// for fresh memory.

#include "analysis/flour_analysis.h"
#include "imaging/picture.h"
#include "imaging/pixel_allocator.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace sift;

namespace {

struct Size {
    const char* name;
    int width;
    int height;
    int particles;
    int repeats;
};

constexpr Size kSizes[] = {
    { "small", 2400, 3500, 10000, 5 },
    { "large", 9900, 14000, 200000, 2 },
};

const Size& sizeNamed(const std::string& name)
{
    for (const Size& s : kSizes)
        if (name == s.name)
            return s;
    std::fprintf(stderr, "unknown size %s\n", name.c_str());
    std::exit(2);
}

void setBit(Picture& p, int x, int y)
{
    p.row(y)[x >> 3] |= uint8_t(0x80 >> (x & 7));
}

void clearBit(Picture& p, int x, int y)
{
    p.row(y)[x >> 3] &= uint8_t(~(0x80 >> (x & 7)));
}

// White particles on black: one blob per cell of a jittered grid, an ellipse of random size and
// orientation with a ragged edge; some have a hole, a few touch their neighbour.
Picture makePicture(const Size& size, uint32_t seed)
{
    Picture p(size.width, size.height, PixelFormat::Bit1);
    std::mt19937 rng(seed);
    const double cell = std::sqrt(double(size.width) * size.height / size.particles);
    const int columns = int(size.width / cell);
    const int rows = int(size.height / cell);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const double maxRadius = cell * 0.45;
            const double a = 2.0 + unit(rng) * (maxRadius - 2.0);
            const double b = std::max(1.5, a * (0.4 + 0.6 * unit(rng)));
            const double angle = unit(rng) * 3.14159265;
            const double cx = (c + 0.5) * cell + (unit(rng) - 0.5) * (cell - 2 * a) * 0.5;
            const double cy = (r + 0.5) * cell + (unit(rng) - 0.5) * (cell - 2 * a) * 0.5;
            const double ca = std::cos(angle);
            const double sa = std::sin(angle);
            const bool hole = unit(rng) < 0.15 && b > 4;
            const int x0 = std::max(0, int(cx - a - 2));
            const int x1 = std::min(size.width - 1, int(cx + a + 2));
            const int y0 = std::max(0, int(cy - a - 2));
            const int y1 = std::min(size.height - 1, int(cy + a + 2));
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x) {
                    const double u = ((x - cx) * ca + (y - cy) * sa) / a;
                    const double v = (-(x - cx) * sa + (y - cy) * ca) / b;
                    const double d = u * u + v * v;
                    const double edge = 1.0 + 0.25 * (unit(rng) - 0.5);
                    if (d <= edge && !(hole && d < 0.12))
                        setBit(p, x, y);
                }
        }
    // Sparse noise: lone pixels and specks that the perimeter filter drops.
    std::uniform_int_distribution<int> px(0, size.width - 1);
    std::uniform_int_distribution<int> py(0, size.height - 1);
    for (int i = 0; i < size.particles / 4; ++i) {
        const int x = px(rng);
        const int y = py(rng);
        setBit(p, x, y);
        if (i % 3 == 0 && x + 1 < size.width)
            setBit(p, x + 1, y);
    }
    (void)clearBit;
    return p;
}

// The baseline pass: decode the 1-bit rows into a fresh byte map, then read the map once.
std::size_t baseline(const Picture& picture)
{
    const int w = picture.width();
    const int h = picture.height();
    const std::size_t n = std::size_t(w) * std::size_t(h);
    const auto release = [n](uint8_t* p) { releasePixelMemory(p, n); };
    std::unique_ptr<uint8_t[], decltype(release)> map(static_cast<uint8_t*>(allocatePixelMemory(n)), release);
    for (int y = 0; y < h; ++y) {
        const uint8_t* src = picture.row(y);
        uint8_t* dst = map.get() + std::size_t(y) * std::size_t(w);
        for (int x = 0; x < w; ++x)
            dst[x] = uint8_t((src[x >> 3] >> (7 - (x & 7))) & 1);
    }
    std::size_t set = 0;
    const uint8_t* m = map.get();
    for (std::size_t i = 0; i < n; ++i)
        set += m[i];
    return set;
}

double seconds(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

// Processor time of this process (user and system), which other work on a shared machine hardly
// changes, unlike the elapsed time.
double cpuSeconds()
{
    timespec t {};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Best elapsed and processor time of one call over the repeats.
struct Timing {
    double wall = 1e9;
    double cpu = 1e9;
    template <typename F> void measure(F&& f)
    {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = cpuSeconds();
        f();
        cpu = std::min(cpu, cpuSeconds() - cpuStart);
        wall = std::min(wall, seconds(start));
    }
};

long peakKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}

FlourResult flour(const Picture& picture, Drawing drawing)
{
    NullProgress progress;
    return run(FlourParams {}, picture, DisplayOptions {}, progress, drawing);
}

// One case in this process; prints the peak resident size in KiB.
int peakCase(const std::string& sizeName, const std::string& caseName)
{
    const Picture picture = makePicture(sizeNamed(sizeName), 1);
    std::size_t keep = 0;
    if (caseName == "baseline")
        keep = baseline(picture);
    else if (caseName == "bare")
        keep = flour(picture, Drawing::None).table.rowCount();
    else if (caseName == "drawn")
        keep = flour(picture, Drawing::Pictures).table.rowCount();
    else
        return 2;
    std::printf("%ld %zu\n", peakKiB(), keep);
    return 0;
}

long peakInFreshProcess(const std::string& self, const std::string& sizeName, const std::string& caseName)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipeFds[1], STDOUT_FILENO);
        ::close(pipeFds[0]);
        ::execl(self.c_str(), self.c_str(), "--peak", sizeName.c_str(), caseName.c_str(), (char*)nullptr);
        std::_Exit(127);
    }
    ::close(pipeFds[1]);
    char buffer[128] = {};
    const ssize_t got = ::read(pipeFds[0], buffer, sizeof buffer - 1);
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return got > 0 ? std::atol(buffer) : -1;
}

void benchSize(const Size& size, const std::string& self)
{
    std::printf("\n== %s: %d x %d, about %d particles\n", size.name, size.width, size.height, size.particles);
    auto t = std::chrono::steady_clock::now();
    const Picture picture = makePicture(size, 1);
    std::printf("generated in %.2f s\n", seconds(t));

    Timing base, bare, drawn;
    std::size_t set = 0;
    FlourResult bareResult;
    FlourResult drawnResult;
    for (int i = 0; i < size.repeats; ++i) {
        base.measure([&] { set = baseline(picture); });
        bare.measure([&] { bareResult = flour(picture, Drawing::None); });
        drawn.measure([&] { drawnResult = flour(picture, Drawing::Pictures); });
    }
    std::printf("object pixels %zu, particles measured %d (same table with drawing: %s)\n", set,
        bareResult.table.rowCount() - 1, bareResult.table == drawnResult.table ? "yes" : "NO");
    std::printf("best of %d runs            elapsed            processor time\n", size.repeats);
    std::printf("  baseline               %7.3f s           %7.3f s\n", base.wall, base.cpu);
    std::printf("  engine without drawing %7.3f s %5.2f x   %7.3f s %5.2f x   (target <= 3 x)\n", bare.wall,
        bare.wall / base.wall, bare.cpu, bare.cpu / base.cpu);
    std::printf("  engine with drawing    %7.3f s %5.2f x   %7.3f s %5.2f x   (target <= 5 x)\n", drawn.wall,
        drawn.wall / base.wall, drawn.cpu, drawn.cpu / base.cpu);

    const double bit1 = double(picture.byteSize());
    const double map = double(picture.width()) * picture.height();
    const double bit24 = double(rowStride(picture.width(), PixelFormat::Bit24)) * picture.height();
    const double reference = bit1 + map + 2 * bit24;
    std::printf("peak resident memory, fresh process per case (reference 1-bit + map + two 24-bit = %.1f MiB):\n",
        reference / 1048576.0);
    for (const char* c : { "baseline", "bare", "drawn" }) {
        const long kib = peakInFreshProcess(self, size.name, c);
        std::printf("  %-8s %9.1f MiB   %.2f x reference%s\n", c, kib / 1024.0, kib * 1024.0 / reference,
            std::string(c) == "drawn" ? " (target < 1.6)" : "");
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--peak") == 0)
        return peakCase(argv[2], argv[3]);
    char self[4096] = {};
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    const std::string selfPath = n > 0 ? std::string(self, std::size_t(n)) : std::string(argv[0]);
    const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
    for (const Size& size : kSizes) {
        if (quick && std::string(size.name) != "small")
            continue;
        benchSize(size, selfPath);
    }
    return 0;
}
