// Benchmark of the flour engine on generated 1-bit pictures.
//
//   bench_particle_bench            both pictures
//   bench_particle_bench --quick    the small picture only
//   bench_particle_bench --case SIZE CASE   (internal) one timed case in this process
//
// SIZE is "small" (2400 x 3500, about 10 000 particles) or "large" (9900 x 14000, 1200 dpi A4, about
// 200 000 particles); CASE is "baseline", "bare" (engine without drawing) or "drawn" (engine with both
// pictures), "baseline" or "baseline-table". The baseline decodes the 1-bit rows into a byte map and
// reads that map once, either pixel by pixel or eight cells at a time from a table (the stricter
// reference); its map comes from the same allocator as the engine's (populated huge pages for large
// blocks), so both pay the same for fresh memory. Every case runs in a fresh process, as a command-line run would, so
// first-touch page faults count for all of them alike; the picture is generated in that process before the clock
// starts. Reported: the best elapsed and processor time over the repeats and the peak resident size
// (VmHWM) of the process.

#include "analysis/flour_analysis.h"
#include "base/pixel_allocator.h"
#include "imaging/picture.h"

#include <algorithm>
#include <array>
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
    { "small", 2400, 3500, 10000, 7 },
    { "large", 9900, 14000, 200000, 3 },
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

// The baseline pass: decode the 1-bit rows into a fresh byte map, then read the map once. The plain
// decode takes each pixel's bit in turn; the table decode writes eight cells per source byte from a
// table, as the engine's own map building does, and is the stricter reference.
std::size_t baseline(const Picture& picture, bool tableDecode)
{
    const int w = picture.width();
    const int h = picture.height();
    const std::size_t n = std::size_t(w) * std::size_t(h);
    const auto release = [n](uint8_t* p) { releasePixelMemory(p, n); };
    std::unique_ptr<uint8_t[], decltype(release)> map(static_cast<uint8_t*>(allocatePixelMemory(n)), release);
    static const auto table = [] {
        std::array<uint64_t, 256> t {};
        for (int v = 0; v < 256; ++v) {
            uint8_t cells[8];
            for (int i = 0; i < 8; ++i)
                cells[i] = uint8_t((v >> (7 - i)) & 1);
            std::memcpy(&t[std::size_t(v)], cells, 8);
        }
        return t;
    }();
    for (int y = 0; y < h; ++y) {
        const uint8_t* src = picture.row(y);
        uint8_t* dst = map.get() + std::size_t(y) * std::size_t(w);
        int x = 0;
        if (tableDecode)
            for (; x + 8 <= w; x += 8)
                std::memcpy(dst + x, &table[src[x >> 3]], 8);
        for (; x < w; ++x)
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

// One case in this process; prints elapsed and processor seconds, VmHWM in KiB and the rows measured.
int timedCase(const std::string& sizeName, const std::string& caseName)
{
    const Picture picture = makePicture(sizeNamed(sizeName), 1);
    long rows = 0;
    Timing timing;
    if (caseName == "baseline")
        timing.measure([&] { rows = long(baseline(picture, false)); });
    else if (caseName == "baseline-table")
        timing.measure([&] { rows = long(baseline(picture, true)); });
    else if (caseName == "bare")
        timing.measure([&] { rows = flour(picture, Drawing::None).table.rowCount() - 1; });
    else if (caseName == "drawn")
        timing.measure([&] { rows = flour(picture, Drawing::Pictures).table.rowCount() - 1; });
    else
        return 2;
    std::printf("%.6f %.6f %ld %ld\n", timing.wall, timing.cpu, peakKiB(), rows);
    return 0;
}

struct CaseFigures {
    Timing timing;
    long peakKiB = 0;
    long rows = 0;
};

// Runs one case in a fresh process `repeats` times.
CaseFigures runCase(const std::string& self, const std::string& sizeName, const std::string& caseName, int repeats)
{
    CaseFigures figures;
    for (int i = 0; i < repeats; ++i) {
        int pipeFds[2];
        if (::pipe(pipeFds) != 0)
            break;
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::dup2(pipeFds[1], STDOUT_FILENO);
            ::close(pipeFds[0]);
            ::execl(self.c_str(), self.c_str(), "--case", sizeName.c_str(), caseName.c_str(), (char*)nullptr);
            std::_Exit(127);
        }
        ::close(pipeFds[1]);
        char buffer[256] = {};
        const ssize_t got = ::read(pipeFds[0], buffer, sizeof buffer - 1);
        ::close(pipeFds[0]);
        int status = 0;
        ::waitpid(pid, &status, 0);
        double wall = 0;
        double cpu = 0;
        long peak = 0;
        long rows = 0;
        if (got <= 0 || std::sscanf(buffer, "%lf %lf %ld %ld", &wall, &cpu, &peak, &rows) != 4)
            continue;
        figures.timing.wall = std::min(figures.timing.wall, wall);
        figures.timing.cpu = std::min(figures.timing.cpu, cpu);
        figures.peakKiB = std::max(figures.peakKiB, peak);
        figures.rows = rows;
    }
    return figures;
}

void benchSize(const Size& size, const std::string& self)
{
    std::printf("\n== %s: %d x %d, about %d particles\n", size.name, size.width, size.height, size.particles);
    const Picture picture = makePicture(size, 1);
    const FlourResult bareResult = flour(picture, Drawing::None);
    const FlourResult drawnResult = flour(picture, Drawing::Pictures);
    std::printf("particles measured %d (same table with drawing: %s)\n", bareResult.table.rowCount() - 1,
        bareResult.table == drawnResult.table ? "yes" : "NO");

    const CaseFigures base = runCase(self, size.name, "baseline", size.repeats);
    const CaseFigures tableBase = runCase(self, size.name, "baseline-table", size.repeats);
    const CaseFigures bare = runCase(self, size.name, "bare", size.repeats);
    const CaseFigures drawn = runCase(self, size.name, "drawn", size.repeats);
    std::printf(
        "best of %d fresh processes     elapsed    processor   x plain baseline   x table baseline\n", size.repeats);
    auto line = [&](const char* name, const CaseFigures& c, const char* target) {
        std::printf("  %-24s %7.3f s  %7.3f s     %5.2f  %5.2f      %5.2f  %5.2f   %s\n", name, c.timing.wall,
            c.timing.cpu, c.timing.wall / base.timing.wall, c.timing.cpu / base.timing.cpu,
            c.timing.wall / tableBase.timing.wall, c.timing.cpu / tableBase.timing.cpu, target);
    };
    line("baseline, plain decode", base, "");
    line("baseline, table decode", tableBase, "");
    line("engine without drawing", bare, "(target <= 3 x)");
    line("engine with drawing", drawn, "(target <= 5 x)");
    std::printf("  (ratios: elapsed, processor time)\n");

    const double bit1 = double(picture.byteSize());
    const double map = double(picture.width()) * picture.height();
    const double bit24 = double(rowStride(picture.width(), PixelFormat::Bit24)) * picture.height();
    const double reference = bit1 + map + 2 * bit24;
    std::printf("peak resident size (VmHWM; reference 1-bit + map + two 24-bit = %.1f MiB):\n", reference / 1048576.0);
    const CaseFigures* cases[] = { &base, &bare, &drawn };
    const char* names[] = { "baseline", "without drawing", "with drawing" };
    for (int i = 0; i < 3; ++i)
        std::printf("  %-16s %8.1f MiB   %.2f x reference%s\n", names[i], cases[i]->peakKiB / 1024.0,
            cases[i]->peakKiB * 1024.0 / reference, i == 2 ? " (target < 1.6)" : "");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--case") == 0)
        return timedCase(argv[2], argv[3]);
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
