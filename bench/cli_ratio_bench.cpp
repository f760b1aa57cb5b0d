// Whole-process times of `siftlab-cli grain|groats|flour` against bench_cli_baseline (read + threshold
// + label, written plainly) and, optionally, any other program of the same job, on generated pictures.
//
//   bench_cli_ratio_bench [--runs N] [--only grain|groats|flour] [--dir DIR] [--other PROGRAM]
//                         [--grain-args "..."] [--groats-args "..."] [--flour-args "..."]
//                         [--cli PATH]
//   bench_cli_ratio_bench --make DIR      only write DIR/grain.bmp, DIR/groats.bmp, DIR/flour.bmp
//   bench_cli_ratio_bench --phases [--dir DIR] [--runs N]
//
// The pictures: grain, 2400 x 3500 at 24 bits with 110 kernels (shaded noisy ellipses 60..300 px long
// on a dark noisy ground); groats, the same size with 110 particles whose shades straddle the inner
// level (partly light, partly dark); flour, 2400 x 3500 at 1 bit with 12 000 white particles of 3..22 px
// on black. They are written to DIR (kept) or to a temporary folder (removed at the end).
//
// Each case runs the programs interleaved, N times each (default 15), every run a fresh process with
// its standard output to /dev/null: `siftlab-cli CMD IN [args]`, `bench_cli_baseline CMD IN` and, with
// --other (repeatable), `PROGRAM CMD IN` (with the args too when PROGRAM's name holds "siftlab-cli"). The --*-args
// strings (split at spaces) go to siftlab-cli only, so new options can be watched: `--grain-args "--threshold 60"`.
// Reported per program: median and best wall time, median peak resident memory, and the ratio of the medians against
// siftlab-cli; also the load average before and after, as the machine is shared. --cli runs another siftlab-cli (a
// copy, so that a rebuild during the runs does not pull the file away).
//
// --phases times the parts of each command in this process instead, the best of N (default 15): the
// picture read (file to picture), the background detection, the map alone, the whole analysis without
// pictures (map, scan and measures), the same with pictures, and the results table.

#include "analysis/flour_analysis.h"
#include "analysis/grain_analysis.h"
#include "analysis/groats_analysis.h"
#include "analysis/particle_map.h"
#include "base/progress.h"
#include "imaging/background.h"
#include "imaging/picture.h"
#include "imaging/picture_io.h"
#include "output/particle_table.h"

#include "kernel_pictures.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace sift;

namespace {

void setBit(Picture& p, int x, int y)
{
    p.row(y)[x >> 3] |= uint8_t(0x80 >> (x & 7));
}

// 12 000 white particles on black, one in each of 12 000 cells of a 26 x 26 grid chosen at random: a
// blob of 3..22 pixels across (a filled ellipse with a few pixels of ragged edge), clear of its cell's
// border so particles never touch.
Picture makeFlour(int width, int height, int count, uint32_t seed)
{
    Picture p(width, height, PixelFormat::Bit1);
    p.setPalette({ makeColour(0, 0, 0), makeColour(255, 255, 255) });
    std::mt19937 rng(seed);
    constexpr int kCell = 26;
    const int columns = width / kCell;
    const int rows = height / kCell;
    std::vector<int> cells(std::size_t(columns) * std::size_t(rows));
    for (std::size_t i = 0; i < cells.size(); ++i)
        cells[i] = int(i);
    std::shuffle(cells.begin(), cells.end(), rng);
    cells.resize(std::min<std::size_t>(cells.size(), std::size_t(count)));
    std::uniform_int_distribution<int> side(3, 22);
    std::uniform_int_distribution<int> percent(0, 99);
    for (int cell : cells) {
        const int x0 = (cell % columns) * kCell + 2;
        const int y0 = (cell / columns) * kCell + 2;
        const int bw = side(rng);
        const int bh = std::clamp(side(rng), 3, 22);
        const double rx = bw / 2.0;
        const double ry = bh / 2.0;
        for (int y = 0; y < bh; ++y)
            for (int x = 0; x < bw; ++x) {
                const double u = (x + 0.5 - rx) / rx;
                const double v = (y + 0.5 - ry) / ry;
                const double d = u * u + v * v;
                if (d <= 0.8 || (d <= 1.0 && percent(rng) < 60))
                    setBit(p, x0 + x, y0 + y);
            }
    }
    return p;
}

void makePictures(const std::filesystem::path& dir)
{
    std::filesystem::create_directories(dir);
    Picture grain(2400, 3500, PixelFormat::Bit24);
    const int kernels = bench::drawKernels(grain, 110, { 0.25, 0.45, 90, 200, 50 }, 7);
    saveBmp(grain, (dir / "grain.bmp").string());
    Picture groats(2400, 3500, PixelFormat::Bit24);
    const int particles = bench::drawKernels(groats, 110, { 0.25, 0.45, 40, 110, 50 }, 11);
    saveBmp(groats, (dir / "groats.bmp").string());
    saveBmp(makeFlour(2400, 3500, 12000, 5), (dir / "flour.bmp").string());
    std::printf("pictures in %s: grain %d kernels, groats %d particles, flour 12000 particles\n", dir.c_str(), kernels,
        particles);
}

struct Run {
    double seconds = 0;
    long maxRssKiB = 0;
};

// Starts argv with stdout on /dev/null and waits for it; a failure stops the benchmark.
Run runProcess(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        std::fprintf(stderr, "cannot start %s\n", argv[0]);
        std::exit(1);
    }
    int status = 0;
    rusage usage {};
    wait4(pid, &status, 0, &usage);
    Run run;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.maxRssKiB = usage.ru_maxrss;
    posix_spawn_file_actions_destroy(&actions);
    if (!WIFEXITED(status) || (WEXITSTATUS(status) != 0 && WEXITSTATUS(status) != 1)) {
        std::fprintf(stderr, "%s failed (status %d)\n", argv[0], status);
        std::exit(1);
    }
    return run;
}

template <typename T> T median(std::vector<T> v)
{
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

std::vector<std::string> splitWords(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

std::string loadAverage()
{
    std::ifstream in("/proc/loadavg");
    std::string one, five;
    in >> one >> five;
    return one + " " + five;
}

struct Program {
    std::string name;
    std::vector<std::string> argv;
    std::vector<Run> runs;
};

template <typename F> double bestMs(int repeats, F&& f)
{
    double best = 1e30;
    for (int i = 0; i < repeats; ++i) {
        const auto start = std::chrono::steady_clock::now();
        f();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return 1000 * best;
}

void phases(const std::filesystem::path& dir, int repeats)
{
    NullProgress progress;
    DisplayOptions display;
    display.backgroundIsBlack = true;
    for (const char* command : { "grain", "groats", "flour" }) {
        const std::string path = (dir / (std::string(command) + ".bmp")).string();
        Picture picture;
        const double read = bestMs(repeats, [&] { picture = loadPicture(path); });
        const double background
            = bestMs(repeats, [&] { (void)countBackground(picture, picture.width(), picture.height()).isBlack(); });
        double map = 0;
        double bare = 0;
        double drawn = 0;
        ParticleRows rows;
        const std::string name = command;
        if (name == "grain") {
            map = bestMs(repeats, [&] { ParticleMap m = ParticleMap::fromBrightness(picture, 45, true); });
            bare = bestMs(repeats, [&] { rows = run(GrainParams {}, picture, display, progress, Drawing::None).rows; });
            drawn = bestMs(repeats, [&] { (void)run(GrainParams {}, picture, display, progress); });
        } else if (name == "groats") {
            map = bestMs(repeats, [&] { ParticleMap m = ParticleMap::fromTwoLevels(picture, 45, 70, true); });
            bare
                = bestMs(repeats, [&] { rows = run(GroatsParams {}, picture, display, progress, Drawing::None).rows; });
            drawn = bestMs(repeats, [&] { (void)run(GroatsParams {}, picture, display, progress); });
        } else {
            map = bestMs(repeats, [&] { ParticleMap m = ParticleMap::fromBit1(picture, true); });
            bare = bestMs(
                repeats, [&] { rows = run(FlourParams {}, picture, display, progress, Drawing::None).particles; });
            drawn = bestMs(repeats, [&] { (void)run(FlourParams {}, picture, display, progress); });
        }
        const double table = bestMs(repeats, [&] { (void)particleResultsTable(rows); });
        std::printf("%-7s read %6.2f  background %5.2f  map %5.2f  analysis %6.2f  with pictures %6.2f  table %5.2f"
                    " ms (%zu rows)\n",
            command, read, background, map, bare, drawn, table, rows.size());
    }
}

void runCase(const std::string& cliPath, const std::string& command, const std::filesystem::path& picture,
    const std::vector<std::string>& extra, const std::vector<std::string>& others, int repeats)
{
    std::vector<Program> programs;
    std::vector<std::string> cli { cliPath, command, picture.string() };
    cli.insert(cli.end(), extra.begin(), extra.end());
    programs.push_back({ "siftlab-cli", cli, {} });
    programs.push_back({ "baseline", { SIFTLAB_BASELINE, command, picture.string() }, {} });
    for (const std::string& other : others) {
        // Another siftlab-cli (an earlier build, say) takes the same arguments as ours.
        std::vector<std::string> argv { other, command, picture.string() };
        if (std::filesystem::path(other).filename().string().find("siftlab-cli") != std::string::npos)
            argv.insert(argv.end(), extra.begin(), extra.end());
        programs.push_back({ other, argv, {} });
    }
    for (Program& p : programs) // one warm-up run each: the picture and the programs in the page cache
        runProcess(p.argv);
    const std::string loadBefore = loadAverage();
    for (int i = 0; i < repeats; ++i)
        for (Program& p : programs)
            p.runs.push_back(runProcess(p.argv));
    std::string args;
    for (const std::string& e : extra)
        args += " " + e;
    std::printf("%s%s (load %s -> %s)\n", command.c_str(), args.c_str(), loadBefore.c_str(), loadAverage().c_str());
    std::vector<double> cliTimes;
    for (const Run& r : programs[0].runs)
        cliTimes.push_back(r.seconds);
    const double cliMedian = median(cliTimes);
    for (const Program& p : programs) {
        std::vector<double> times;
        std::vector<long> rss;
        for (const Run& r : p.runs) {
            times.push_back(r.seconds);
            rss.push_back(r.maxRssKiB);
        }
        std::printf("  %-28s median %7.1f ms  best %7.1f ms  peak %6.1f MiB  %6.2fx siftlab-cli\n", p.name.c_str(),
            1000 * median(times), 1000 * *std::min_element(times.begin(), times.end()), median(rss) / 1024.0,
            median(times) / cliMedian);
    }
    std::fflush(stdout); // each case as it ends, also into a file
}

} // namespace

int main(int argc, char** argv)
{
    int repeats = 15;
    std::string only;
    std::string dirOption;
    std::vector<std::string> others;
    std::string makeDir;
    std::string cliPath = SIFTLAB_CLI;
    bool phaseTimes = false;
    std::vector<std::string> extra[3];
    const char* names[3] = { "grain", "groats", "flour" };
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--runs" && hasValue)
            repeats = std::max(1, std::atoi(argv[++i]));
        else if (a == "--only" && hasValue)
            only = argv[++i];
        else if (a == "--dir" && hasValue)
            dirOption = argv[++i];
        else if (a == "--other" && hasValue)
            others.push_back(argv[++i]);
        else if (a == "--cli" && hasValue)
            cliPath = argv[++i];
        else if (a == "--phases")
            phaseTimes = true;
        else if (a == "--make" && hasValue)
            makeDir = argv[++i];
        else if (a == "--grain-args" && hasValue)
            extra[0] = splitWords(argv[++i]);
        else if (a == "--groats-args" && hasValue)
            extra[1] = splitWords(argv[++i]);
        else if (a == "--flour-args" && hasValue)
            extra[2] = splitWords(argv[++i]);
        else {
            std::fprintf(stderr, "usage: see the head of bench/cli_ratio_bench.cpp\n");
            return 2;
        }
    }
    if (!makeDir.empty()) {
        makePictures(makeDir);
        return 0;
    }
    const bool temporary = dirOption.empty();
    const std::filesystem::path dir = temporary
        ? std::filesystem::temp_directory_path() / ("cli_ratio_bench_" + std::to_string(getpid()))
        : std::filesystem::path(dirOption);
    if (temporary || !std::filesystem::exists(dir / "flour.bmp"))
        makePictures(dir);
    if (phaseTimes) {
        phases(dir, repeats);
        if (temporary)
            std::filesystem::remove_all(dir);
        return 0;
    }
    for (int c = 0; c < 3; ++c)
        if (only.empty() || only == names[c])
            runCase(cliPath, names[c], dir / (std::string(names[c]) + ".bmp"), extra[c], others, repeats);
    if (temporary)
        std::filesystem::remove_all(dir);
    return 0;
}
