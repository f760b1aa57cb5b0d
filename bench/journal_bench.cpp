// Times the journal of analyses: recording one analysis of 200 000 particles, and listing 10 000
// analyses (the journal window's and `siftlab-cli journal list`'s query). SQLite in a temporary
// folder, or the server named by SIFTLAB_BENCH_JOURNAL (e.g. a postgresql:// address).
//   bench_journal_bench [repetitions]

#include "journal/journal.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <random>

namespace {

double seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// Processor time of this process (user + system): what the work costs, whatever else the machine runs.
double cpuSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Takes the vector by value, so sorting leaves the caller's timings alone. It picks the upper
// middle: with 4 values it returns index 2, the third smallest. It needs a non-empty vector, which
// holds because every repetition count is at least 1.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // A missing or non-numeric count gives 0 from atoi, which is raised to 1.
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    QTemporaryDir dir;
    QString connection = qEnvironmentVariable("SIFTLAB_BENCH_JOURNAL");
    // Without the environment variable, a SQLite file in the temporary folder is used; the folder
    // is removed when dir goes out of scope at the end of main.
    if (connection.isEmpty())
        connection = dir.filePath(QStringLiteral("bench.sqlite"));
    journal::Journal j(connection);

    std::mt19937 random(1);
    std::uniform_int_distribution<int> size(2, 400);
    std::vector<journal::ParticleRow> particles(200000);
    // Lengths run from 2 to 400, widths are half the length but at least 1, and perimeters are
    // three times the length.
    for (journal::ParticleRow& p : particles) {
        p.length = size(random);
        p.width = std::max(1.0, p.length / 2);
        p.area = size(random) * 3;
        p.perimeter = 3 * p.length;
    }
    journal::Analysis base;
    base.sample = QStringLiteral("Мука");
    base.analysis = QStringLiteral("flour");
    base.dpi = 600;

    std::vector<double> record, describeAndRecord, recordCpu;
    for (int r = 0; r < repetitions; ++r) {
        // Each repetition starts from a fresh copy of base, so nothing describe sets carries into
        // the next round.
        journal::Analysis a = base;
        auto start = std::chrono::steady_clock::now();
        journal::describe(a, particles);
        const auto described = std::chrono::steady_clock::now();
        // Processor time is taken only around record, after describe, so recordCpu leaves out the
        // size distribution, which describeAndRecord includes.
        const double cpu = cpuSeconds();
        j.record(a, particles);
        recordCpu.push_back(cpuSeconds() - cpu);
        const auto end = std::chrono::steady_clock::now();
        record.push_back(seconds(end - described));
        describeAndRecord.push_back(seconds(end - start));
    }
    std::printf("record 200000 particles: %.3f s (processor %.3f s; with the size distribution %.3f s), median of %d\n",
        median(record), median(recordCpu), median(describeAndRecord), repetitions);

    // 10 000 analyses in all (of 20 particles each), then the whole list.
    const std::vector<journal::ParticleRow> few(particles.begin(), particles.begin() + 20);
    journal::Analysis small = base;
    journal::describe(small, few);
    const auto fillStart = std::chrono::steady_clock::now();
    // Counting starts from what the journal already lists, so a server journal that already holds
    // analyses is only topped up to 10 000, and gets nothing if it already has that many.
    for (int i = int(j.list().size()); i < 10000; ++i) {
        journal::Analysis a = small;
        a.time = {};
        // The 25 sample names cycle, so the filter below matches about one filled analysis in 25.
        a.sample = QStringLiteral("Образец %1").arg(i % 25);
        j.record(a, few);
    }
    std::printf("filling to 10000 analyses: %.1f s\n", seconds(std::chrono::steady_clock::now() - fillStart));
    std::vector<double> list, listCpu, listSample;
    std::size_t listed = 0, listedSample = 0;
    // Each round times the full list and the one-sample list, but measures processor time only for
    // the full list.
    for (int r = 0; r < repetitions; ++r) {
        auto start = std::chrono::steady_clock::now();
        const double cpu = cpuSeconds();
        listed = j.list().size();
        listCpu.push_back(cpuSeconds() - cpu);
        list.push_back(seconds(std::chrono::steady_clock::now() - start));
        journal::Filter f;
        f.sample = QStringLiteral("Образец 3");
        start = std::chrono::steady_clock::now();
        listedSample = j.list(f).size();
        listSample.push_back(seconds(std::chrono::steady_clock::now() - start));
    }
    std::printf("list %zu analyses: %.4f s (processor %.4f s); one sample (%zu): %.4f s, median of %d\n", listed,
        median(list), median(listCpu), listedSample, median(listSample), repetitions);
    return 0;
}
