// Benchmark of the size distribution: `siftlab-cli psd` work on 1 000 000 particles.
//
//   bench_psd_bench
//
// A results file of 1 000 000 records (log-normal sizes) is generated in memory; timed is what the
// command does with it: parsing the text, the equivalent diameters from the areas, and the whole
// distribution with its fits and 20 classes, number- and volume-weighted; then the distribution alone of
// 1 000 000 distinct sizes. Best of five.

#include "output/results_reader.h"
#include "stats/size_distribution.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <numbers>
#include <random>
#include <string>
#include <vector>

using namespace sift;

namespace {

double seconds(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

// Processor time of this process, which other work on a shared machine hardly changes.
double cpuSeconds()
{
    timespec t {};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

} // namespace

int main()
{
    constexpr int kCount = 1000000;
    std::mt19937_64 rng(1);
    std::normal_distribution<double> logSize(std::log(20.0), 0.6);
    std::string text;
    text.reserve(std::size_t(kCount) * 24);
    for (int i = 0; i < kCount; ++i) {
        const double length = std::max(1.0, std::round(std::exp(logSize(rng))));
        const long width = std::max(1L, std::lround(length * 0.6));
        const long area = std::max(1L, std::lround(length * double(width) * 0.785));
        text += std::to_string(long(length)) + " " + std::to_string(width) + " " + std::to_string(area) + " "
            + std::to_string(long(length * 3)) + " \r\n";
    }
    for (const bool volume : { false, true }) {
        double best = 1e9, bestParse = 1e9, bestCpu = 1e9;
        SizeDistribution d;
        for (int repeat = 0; repeat < 5; ++repeat) {
            const auto start = std::chrono::steady_clock::now();
            const double cpuStart = cpuSeconds();
            HistogramData data;
            if (!readResultsText(text, data, false).ok)
                return 1;
            bestParse = std::min(bestParse, seconds(start));
            std::vector<double> ecd;
            ecd.reserve(data.values[2].size());
            for (const double a : data.values[2])
                ecd.push_back(std::sqrt(4 * a / std::numbers::pi));
            std::vector<double> weights;
            if (volume)
                for (const double x : ecd)
                    weights.push_back(x * x * x);
            d = sizeDistribution(ecd, weights, SizeClassing {});
            best = std::min(best, seconds(start));
            bestCpu = std::min(bestCpu, cpuSeconds() - cpuStart);
        }
        std::printf("psd %s, %zu values: %.3f s, cpu %.3f s (parsing %.3f s); x50 %.3f, RRSB n %.3f, log-normal "
                    "sigma %.3f\n",
            volume ? "volume" : "number", d.n, best, bestCpu, bestParse, d.x50, d.rrsb ? d.rrsb->n : 0.0,
            d.lognormal ? d.lognormal->sigmaLn : 0.0);
    }
    // Sizes all distinct (as measured diameters with decimals are): the fits see every value.
    std::vector<double> distinct(kCount);
    for (double& x : distinct)
        x = std::exp(logSize(rng));
    double best = 1e9, bestCpu = 1e9;
    SizeDistribution d;
    for (int repeat = 0; repeat < 5; ++repeat) {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = cpuSeconds();
        d = sizeDistribution(distinct, {}, SizeClassing {});
        best = std::min(best, seconds(start));
        bestCpu = std::min(bestCpu, cpuSeconds() - cpuStart);
    }
    std::printf("distribution of %zu distinct values (no parsing): %.3f s, cpu %.3f s; RRSB n %.3f\n", d.n, best,
        bestCpu, d.rrsb ? d.rrsb->n : 0.0);
    return 0;
}
