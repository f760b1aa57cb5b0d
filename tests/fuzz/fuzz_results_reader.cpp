// libFuzzer target: the results file reader and the class tables built from what it reads. A read
// either succeeds or gives one Russian line; every value read is a finite size of 0 or more, and
// the chart builder either builds classes that add up to the values or refuses them. The same
// bytes read from a file through a small buffer (as an export reads them) give the same values
// and the same message.
//
// Build and run: scripts/fuzz (see there).

#include "output/results_reader.h"
#include "stats/histogram_builder.h"
#include "stats/value_sort.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

void checkBlockReader(std::string_view text, const sift::ReadResult& read, const sift::ResultsContent& content)
{
    static const std::string path = "fuzz_results_reader." + std::to_string(::getpid()) + ".txt";
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr || std::fwrite(text.data(), 1, text.size(), file) != text.size() || std::fclose(file) != 0)
        std::abort();
    sift::ResultsFileReader reader(size_t(text.size() % 7) * 50);
    if (!reader.open(path))
        std::abort();
    std::array<double, sift::kValueListCount> values {};
    std::size_t record = 0;
    while (reader.next(values)) {
        if (!read.ok) // the records before a bad token are read; the message comes at the end
            continue;
        if (reader.columnCount() != content.columnCount || record >= content.recordCount())
            std::abort();
        for (int k = 0; k < reader.valuesPerRecord(); ++k)
            if (values[std::size_t(k)] != content.values[std::size_t(k)][record])
                std::abort();
        ++record;
    }
    if (reader.error() != read.error || (read.ok && record != content.recordCount()))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    sift::ResultsContent content;
    const sift::ReadResult read = sift::parseResults(text, content);
    checkBlockReader(text, read, content);
    if (!read.ok) {
        if (read.error.empty() || read.error.find('\n') != std::string::npos)
            std::abort();
        return 0;
    }
    for (auto& list : content.values) {
        for (double v : list)
            if (!std::isfinite(v) || v < 0)
                std::abort();
        if (list.empty())
            continue;
        sift::sortValues(list);
        sift::ChartSettings settings;
        settings.step = sift::chooseClassStep(list);
        settings.polygon = settings.normal = true;
        const sift::ChartModel model = sift::buildChart(list, {}, settings);
        if (!model.error.empty())
            continue;
        std::int64_t total = 0;
        for (std::int64_t n : model.classCounts)
            total += n;
        if (total != std::int64_t(list.size()))
            std::abort();
    }
    return 0;
}
