// libFuzzer target: the results file reader and the class tables built from what it reads. A read
// either succeeds or gives one Russian line; every value read is a finite size of 0 or more, and
// the chart builder either builds classes that add up to the values or refuses them.
//
// Build and run: scripts/fuzz (see there).

#include "output/results_reader.h"
#include "stats/histogram_builder.h"
#include "stats/value_sort.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    sift::ResultsContent content;
    const sift::ReadResult read = sift::parseResults(text, content);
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
