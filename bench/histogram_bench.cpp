// Loading a results file of 1 000 000 five-value records into the histogram program's data:
// read and parse, keep the file-order copy the file statistics window shows, summarize it, sort the
// five lists and build all five charts. Compared with parsing the file's numbers alone (the same
// text, split on blanks, each number converted with std::from_chars), in the same run.
// Target: at most 3 times the parse, peak memory under 300 MB.
#include "output/results_reader.h"
#include "stats/chart_kind.h"
#include "stats/distribution_stats.h"
#include "stats/file_stats.h"
#include "stats/histogram_builder.h"
#include "stats/value_sort.h"

#include <sys/resource.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

std::string makeFile(std::size_t records)
{
    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> length(5, 400);
    std::uniform_real_distribution<double> ratio(0.4, 0.95);
    std::string text;
    text.reserve(records * 30);
    char buffer[96];
    for (std::size_t i = 0; i < records; ++i) {
        const int l = length(rng);
        const int w = std::max(2, int(l * ratio(rng)));
        const int a = int(l * w * 0.7);
        const int p = int(2.5 * (l + w));
        const int light = int(a * ratio(rng) * 0.5);
        const int n = std::snprintf(buffer, sizeof buffer, "%d %d %d %d %d \r\n", l, w, a, p, light);
        text.append(buffer, std::size_t(n));
    }
    return text;
}

/// Reads the file and converts every blank-separated number: the baseline.
double parseOnly(const std::string& path, std::size_t& count)
{
    std::string text;
    std::string error;
    sift::readWholeFile(path, text, error);
    double sum = 0;
    count = 0;
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        while (p < end && static_cast<unsigned char>(*p) <= 32)
            ++p;
        const char* start = p;
        while (p<end&& static_cast<unsigned char>(*p)> 32)
            ++p;
        if (p == start)
            break;
        double v = 0;
        std::from_chars(start, p, v);
        sum += v;
        ++count;
    }
    return sum;
}

/// Everything a load of the histogram program computes.
std::size_t fullLoad(const std::string& path)
{
    sift::HistogramData data;
    const sift::ReadResult r = sift::readResultsFile(path, data, false);
    if (!r.ok) {
        std::fprintf(stderr, "%s\n", r.error.c_str());
        return 0;
    }
    // The file statistics window keeps the records in file order.
    const sift::ValueLists fileOrder = data.values;
    const sift::FileStats fileStats = sift::computeFileStats(fileOrder, data.valuesPerRecord());
    sift::sortValueLists(data.values);
    std::size_t bars = 0;
    for (int number = 1; number <= sift::kChartCount; ++number) {
        const auto& values = data.values[std::size_t(sift::chartKind(number).list)];
        sift::ChartSettings settings;
        settings.step = sift::chooseClassStep(values);
        settings.polygon = true;
        settings.normal = true;
        const sift::ChartModel model = sift::buildChart(values, data.comparison[0], settings);
        bars += model.data.bars.size();
        bars += sift::statisticsLines(values, 1, 2).size();
    }
    return bars + fileStats.records;
}

double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

} // namespace

int main(int argc, char** argv)
{
    const std::size_t records = argc > 1 ? std::stoul(argv[1]) : 1000000;
    const std::string path = "/tmp/histogram_bench_" + std::to_string(records) + ".txt";
    {
        const std::string text = makeFile(records);
        std::ofstream(path, std::ios::binary) << text;
        std::printf("results file: %zu records, %.1f MB\n", records, double(text.size()) / 1e6);
    }

    double best_parse = 1e9;
    double best_load = 1e9;
    for (int round = 0; round < 3; ++round) {
        std::size_t count = 0;
        auto t0 = Clock::now();
        const double sum = parseOnly(path, count);
        auto t1 = Clock::now();
        const std::size_t built = fullLoad(path);
        auto t2 = Clock::now();
        best_parse = std::min(best_parse, seconds(t1 - t0));
        best_load = std::min(best_load, seconds(t2 - t1));
        if (round == 0)
            std::printf("parsed %zu numbers (sum %.0f), load built %zu items\n", count, sum, built);
    }
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    const double peakMb = double(usage.ru_maxrss) / 1024.0;
    const double ratio = best_load / best_parse;
    std::printf(
        "parse only: %.3f s\nfull load:  %.3f s\nratio:      %.2f (limit 3)\npeak memory: %.0f MB (limit 300)\n",
        best_parse, best_load, ratio, peakMb);
    std::remove(path.c_str());
    const bool ok = ratio <= 3.0 && peakMb < 300;
    std::printf("%s\n", ok ? "PASS" : "FAIL");
    return ok ? 0 : 1;
}
