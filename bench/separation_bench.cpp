// Separation of touching particles on generated realistic scans (realistic_scan.h), against their ground
// truth.
//
//   bench_separation_bench                 every preset at 0 %, 30 % and 50 % touching, 2400 x 3500
//   bench_separation_bench --quick         the same on 1200 x 1750 pictures
//   bench_separation_bench --dump DIR      also writes each scan as DIR/<preset>-<touching>.bmp
//   --only NAME                            only the presets whose name holds NAME
//   --height H --neck R                    the separation's height tolerance and neck ratio
//
// Flours: binarized at the scan's level (level .. 255), flour analysis with filter 0 and with the
// default filter 10; grain and groats: the grain analysis at the same level, sizes 8 .. 1 000 000 (no
// dust; no particle is that small). Each
// without and with separation (separateTouching before the analysis). Printed per case: found / true
// count, the error of x50 (the median particle length, found against true), the time of the analysis
// and of the separation, and at 0 % touching the particles that separation adds (single particles cut).

#include "analysis/binarization.h"
#include "analysis/flour_analysis.h"
#include "analysis/grain_analysis.h"
#include "analysis/particle_separation.h"
#include "imaging/picture_io.h"
#include "realistic_scan.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

using namespace sift;

namespace {

// Processor time of the process: the machine may be shared, and every step runs on this one thread.
double seconds(std::clock_t from)
{
    return double(std::clock() - from) / CLOCKS_PER_SEC;
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const std::size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

struct Outcome {
    std::size_t found = 0;
    double x50 = 0;
    double analysis = 0; // s
    double separation = 0; // s
    std::size_t cuts = 0;
};

SeparationParams gParams;

Outcome analyse(const scan::Scan& s, bool flour, int filter, bool separate)
{
    NullProgress progress;
    DisplayOptions display;
    display.backgroundIsBlack = true;
    Outcome o;
    std::vector<double> lengths;
    if (flour) {
        Picture bits = run(BinarizationParams { s.level, 255 }, s.picture, progress).picture;
        auto t = std::clock();
        if (separate)
            o.cuts = separateTouching(bits, true, 0, gParams).size();
        o.separation = seconds(t);
        t = std::clock();
        const FlourResult r = run(FlourParams { filter }, bits, display, progress, Drawing::None);
        o.analysis = seconds(t);
        for (const ParticleMeasure& m : r.particles)
            lengths.push_back(double(m.length));
    } else {
        Picture colour = s.picture;
        auto t = std::clock();
        if (separate)
            o.cuts = separateTouching(colour, true, s.level, gParams).size();
        o.separation = seconds(t);
        t = std::clock();
        const GrainResult r = run(GrainParams { s.level, 8, 1000000 }, colour, display, progress);
        o.analysis = seconds(t);
        for (const ParticleMeasure& m : r.rows)
            lengths.push_back(double(m.length));
    }
    o.found = lengths.size();
    o.x50 = median(lengths);
    return o;
}

} // namespace

int main(int argc, char** argv)
{
    bool quick = false;
    std::string dump, only;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quick") == 0)
            quick = true;
        else if (std::strcmp(argv[i], "--dump") == 0 && i + 1 < argc)
            dump = argv[++i];
        else if (std::strcmp(argv[i], "--height") == 0 && i + 1 < argc)
            gParams.heightTolerance = std::atof(argv[++i]);
        else if (std::strcmp(argv[i], "--neck") == 0 && i + 1 < argc)
            gParams.neckRatio = std::atof(argv[++i]);
        else if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc)
            only = argv[++i];
    }
    const int w = quick ? 1200 : 2400, h = quick ? 1750 : 3500;
    std::printf(
        "%d x %d pictures; x50 = median particle length; processor times in ms (separation + analysis)\n", w, h);
    std::printf("%-13s %5s %-9s %6s | %9s %8s %8s | %9s %8s %8s %8s | %6s\n", "preset", "touch", "analysis", "true",
        "found/tr", "x50 err", "ms", "sep f/tr", "x50 err", "ms", "(sep)", "ratio");
    uint32_t seed = 1;
    for (const scan::Preset& preset : scan::presets()) {
        if (!only.empty() && preset.name.find(only) == std::string::npos)
            continue;
        const bool flour = preset.name.find("flour") != std::string::npos;
        for (const double touching : { 0.0, 0.3, 0.5 }) {
            const scan::Scan s = scan::generate(preset, touching, seed++, w, h);
            if (!dump.empty()) {
                std::string name = preset.name;
                std::replace(name.begin(), name.end(), ' ', '-');
                saveBmp(s.picture, dump + "/" + name + "-" + std::to_string(int(touching * 100)) + ".bmp");
            }
            std::vector<double> trueLengths;
            for (const scan::Particle& p : s.particles)
                trueLengths.push_back(p.length);
            const double trueX50 = median(trueLengths);
            const double total = double(s.particles.size());
            for (const int filter : flour ? std::vector<int> { 0, 10 } : std::vector<int> { 0 }) {
                const Outcome plain = analyse(s, flour, filter, false);
                const Outcome cut = analyse(s, flour, filter, true);
                const std::string what = flour ? "flour F" + std::to_string(filter) : "grain";
                std::printf(
                    "%-13s %4.0f%% %-9s %6.0f | %+8.1f%% %+7.1f%% %8.1f | %+8.1f%% %+7.1f%% %8.1f %8.1f | %6.2f",
                    preset.name.c_str(), touching * 100, what.c_str(), total, 100 * (double(plain.found) / total - 1),
                    100 * (plain.x50 / trueX50 - 1), plain.analysis * 1e3, 100 * (double(cut.found) / total - 1),
                    100 * (cut.x50 / trueX50 - 1), (cut.analysis + cut.separation) * 1e3, cut.separation * 1e3,
                    (cut.analysis + cut.separation) / plain.analysis);
                if (touching == 0)
                    std::printf("  cut singles: %+ld (%.2f %%)", long(cut.found) - long(plain.found),
                        100.0 * (double(cut.found) - double(plain.found)) / total);
                std::printf("\n");
                std::fflush(stdout);
            }
        }
    }
}
