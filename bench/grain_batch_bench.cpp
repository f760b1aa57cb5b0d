// Benchmark of the grain batch over many files with one and with two workers.
//
//   bench_grain_batch_bench [--dir DIR] [FILES [REPEATS [W H]]]
//
// Default 40 pictures of 2400 x 3500 and 3 repeats. With --dir the pictures are kept in DIR and only
// the missing ones are made, so that the runs can be repeated at once when the machine is quiet.
//
// The pictures: 24-bit BMPs written to a temporary folder, each with about 500 kernels 60..300 px long
// (shaded noisy ellipses of random size and orientation, 2 px apart) on a dark noisy ground. The
// batch runs with the grain window's defaults (auto contrast, level 45, filter 20).
//
// Three runs, repeated and interleaved so that a change in the machine's load hits them alike:
// - "single": one batch per file, one after another (40 single-picture runs of the same engine, each
//   loading its file);
// - "1 worker": one batch over all files on the calling thread;
// - "2 workers": the same on two workers.
// Reported for each: the best elapsed and the best processor time (user + system of the whole
// process) over the repeats, the load average before and after, the speed-up of two workers over one
// (elapsed) and whether the tables are identical.

#include "analysis/batch_run.h"
#include "imaging/picture_io.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace sift;
namespace fs = std::filesystem;

namespace {

double processorSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    auto s = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
    return s(usage.ru_utime) + s(usage.ru_stime);
}

std::string loadAverage()
{
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

struct Times {
    double elapsed = 1e30;
    double processor = 1e30;
};

template <typename F> void measure(Times& times, F&& f)
{
    const auto start = std::chrono::steady_clock::now();
    const double cpu = processorSeconds();
    f();
    times.processor = std::min(times.processor, processorSeconds() - cpu);
    times.elapsed
        = std::min(times.elapsed, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
}

// About `count` kernels placed at random, 2 px apart, on a ground below the level.
Picture grainPicture(int w, int h, int count, uint32_t seed)
{
    Picture p(w, h, PixelFormat::Bit24);
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> noise(0, 30);
    for (int y = 0; y < h; ++y) {
        uint8_t* row = p.row(y);
        for (int x = 0; x < 3 * w; ++x)
            row[x] = uint8_t(noise(rng));
    }
    std::vector<uint8_t> taken(std::size_t(w) * std::size_t(h), 0);
    for (int k = 0; k < count; ++k)
        for (int attempt = 0; attempt < 200; ++attempt) {
            const double length = std::uniform_real_distribution<double>(60, 300)(rng);
            const double a = length / 2;
            const double b = a * std::uniform_real_distribution<double>(0.2, 0.35)(rng);
            const double angle = std::uniform_real_distribution<double>(0, M_PI)(rng);
            const int cx = std::uniform_int_distribution<int>(int(a) + 4, w - int(a) - 5)(rng);
            const int cy = std::uniform_int_distribution<int>(int(a) + 4, h - int(a) - 5)(rng);
            const double c = std::cos(angle);
            const double s = std::sin(angle);
            const int r = int(a) + 3;
            auto inside = [&](int x, int y, double grow) {
                const double u = ((x - cx) * c + (y - cy) * s) / (a + grow);
                const double v = (-(x - cx) * s + (y - cy) * c) / (b + grow);
                return u * u + v * v <= 1.0;
            };
            bool free = true;
            for (int y = cy - r; y <= cy + r && free; ++y)
                for (int x = cx - r; x <= cx + r && free; ++x)
                    free = !(inside(x, y, 2) && taken[std::size_t(y) * std::size_t(w) + std::size_t(x)]);
            if (!free)
                continue;
            const int shade = std::uniform_int_distribution<int>(90, 200)(rng);
            for (int y = cy - r; y <= cy + r; ++y)
                for (int x = cx - r; x <= cx + r; ++x) {
                    if (inside(x, y, 2))
                        taken[std::size_t(y) * std::size_t(w) + std::size_t(x)] = 1;
                    if (!inside(x, y, 0))
                        continue;
                    uint8_t* px = p.row(y) + 3 * x;
                    const int v = std::clamp(shade + std::uniform_int_distribution<int>(-25, 25)(rng), 60, 255);
                    px[0] = uint8_t(v * 3 / 4);
                    px[1] = uint8_t(v);
                    px[2] = uint8_t(std::min(255, v + 30));
                }
            break;
        }
    return p;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    fs::path keep;
    if (args.size() >= 2 && args[0] == "--dir") {
        keep = args[1];
        args.erase(args.begin(), args.begin() + 2);
    }
    const int files = args.size() > 0 ? std::atoi(args[0].c_str()) : 40;
    const int repeats = args.size() > 1 ? std::atoi(args[1].c_str()) : 3;
    const int w = args.size() > 3 ? std::atoi(args[2].c_str()) : 2400;
    const int h = args.size() > 3 ? std::atoi(args[3].c_str()) : 3500;
    const fs::path dir
        = keep.empty() ? fs::temp_directory_path() / ("grain_batch_bench_" + std::to_string(::getpid())) : keep;
    fs::create_directories(dir);
    std::vector<std::string> paths;
    for (int i = 0; i < files; ++i) {
        std::string name = "g";
        name += std::to_string(w) + "x" + std::to_string(h) + "-" + std::to_string(i);
        name += ".bmp";
        paths.push_back((dir / name).string());
        if (!fs::exists(paths.back()))
            saveBmp(grainPicture(w, h, 500, uint32_t(1000 + i)), paths.back());
    }
    const BatchParams params = defaultBatchParams(BatchKind::Grain);
    StopToken token;
    NullProgress none;
    std::printf("%d pictures of %d x %d (24-bit BMP), %u cores, %d repeats\n", files, w, h,
        std::thread::hardware_concurrency(), repeats);
    std::printf("load average before: %s\n", loadAverage().c_str());

    Times single, one, two;
    ParticleRows singleRows, oneRows, twoRows;
    for (int r = 0; r < repeats; ++r) {
        measure(single, [&] {
            singleRows.clear();
            for (const std::string& path : paths) {
                const BatchResult result = runBatch({ path }, params, 1, token, none);
                for (ParticleMeasure m : result.rows) {
                    m.number = int64_t(singleRows.size()) + 1;
                    singleRows.push_back(m);
                }
            }
        });
        measure(one, [&] { oneRows = runBatch(paths, params, 1, token, none).rows; });
        measure(two, [&] { twoRows = runBatch(paths, params, 2, token, none).rows; });
    }
    std::printf("load average after:  %s\n", loadAverage().c_str());
    auto line = [](const char* what, const Times& t) {
        std::printf("%-28s elapsed %7.3f s, processor %7.3f s\n", what, t.elapsed, t.processor);
    };
    line("single (one batch per file)", single);
    line("batch, 1 worker", one);
    line("batch, 2 workers", two);
    std::printf("rows %zu; speed-up of 2 workers over 1: %.2f (elapsed); 1 worker / single runs: %.3f\n",
        oneRows.size(), one.elapsed / two.elapsed, one.elapsed / single.elapsed);
    std::printf("tables identical: %s\n", oneRows == twoRows && oneRows == singleRows ? "yes" : "NO");
    if (keep.empty())
        fs::remove_all(dir);
    return oneRows == twoRows && oneRows == singleRows ? 0 : 1;
}
