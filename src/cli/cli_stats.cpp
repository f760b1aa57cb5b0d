// siftlab-cli stats: the class tables and distribution statistics of the histogram program's
// charts for one results file, computed by the same core code as the chart windows.
#include "command.h"

#include "output/results_reader.h"
#include "stats/chart_kind.h"
#include "stats/distribution_stats.h"
#include "stats/histogram_builder.h"
#include "stats/number_format.h"
#include "stats/value_sort.h"

#include <cstdlib>
#include <iostream>
#include <optional>

namespace cli {

namespace {

const char* const kUsage
    = "usage: siftlab-cli stats [--mm PPI] [--places K] [--step H] [--comma] RESULTS_FILE\n"
      "\n"
      "Prints, for each chart of the histogram program (1 length, 2 width, 3 perimeter, 4 area,\n"
      "5 light area when the file has five values per record), a line '# <chart title>', the class\n"
      "table as CSV 'lower,count,bar_height' (lower boundary as the chart labels it, number of values,\n"
      "bar height in percent; always with a decimal point), then the eighteen statistics lines of the\n"
      "statistics window.\n"
      "\n"
      "  --mm PPI     show millimetres at PPI pixels per inch (default: pixels)\n"
      "  --places K   decimals of millimetre values, 0 to 5 (default 2)\n"
      "  --step H     class step in pixels, a whole number >= 1 (default: chosen per chart)\n"
      "  --comma      decimal comma in the statistics lines\n";

long wholeArgument(const std::vector<std::string>& args, std::size_t& i, long lo, long hi)
{
    if (i + 1 >= args.size())
        throw UsageError { args[i] + ": не указано значение" };
    const std::string& text = args[++i];
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || v < lo || v > hi)
        throw UsageError { args[i - 1] + ": нужно целое число от " + std::to_string(lo) + " до " + std::to_string(hi)
            + ", а не «" + text + "»" };
    return v;
}

int runStats(const std::vector<std::string>& args)
{
    std::optional<long> resolution;
    long places = 2;
    std::optional<long> step;
    char separator = '.';
    std::string path;
    bool onlyFiles = false; // after "--"
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (!onlyFiles && a == "--")
            onlyFiles = true;
        else if (onlyFiles) {
            if (!path.empty())
                throw UsageError { "можно указать только один файл результатов" };
            path = a;
        } else if (a == "--mm")
            resolution = wholeArgument(args, i, 1, 100000);
        else if (a == "--places")
            places = wholeArgument(args, i, 0, 5);
        else if (a == "--step")
            step = wholeArgument(args, i, 1, 1000000000);
        else if (a == "--comma")
            separator = ',';
        else if (!a.empty() && a[0] == '-' && a.size() > 1)
            throw UsageError { "неизвестный параметр «" + a + "»" };
        else if (path.empty())
            path = a;
        else
            throw UsageError { "можно указать только один файл результатов" };
    }
    if (path.empty())
        throw UsageError { "не указан файл результатов" };

    sift::HistogramData data;
    const sift::ReadResult read = sift::readResultsFile(path, data, false);
    if (!read.ok)
        throw UsageError { read.error };
    if (data.recordCount() == 0)
        throw UsageError { "Файл " + path + " не содержит результатов измерений." };
    sift::sortValueLists(data.values);

    const bool pixels = !resolution;
    const int charts = data.valuesPerRecord() == 5 ? 5 : 4;
    for (int number = 1; number <= charts; ++number) {
        const sift::ChartKind& kind = sift::chartKind(number);
        const std::vector<double>& values = data.values[std::size_t(kind.list)];
        sift::ChartSettings settings;
        settings.pixelUnits = pixels;
        settings.factor = sift::unitFactor(number, pixels, pixels ? 600 : int(*resolution));
        settings.decimals = int(places);
        settings.step = step ? double(*step) : sift::chooseClassStep(values);
        const sift::ChartModel model = sift::buildChart(values, {}, settings);
        if (!model.error.empty())
            throw UsageError { path + ": " + kind.title + ": " + model.error };

        std::cout << "# " << kind.title << "\n";
        std::cout << "lower,count,bar_height\n";
        for (std::size_t c = 0; c < model.classCounts.size(); ++c) {
            const sift::ChartBar& bar = model.data.bars[c];
            std::cout << bar.label << "," << model.classCounts[c] << "," << sift::formatGeneral(bar.height) << "\n";
        }
        for (const std::string& line : sift::statisticsLines(values, settings.factor, int(places), separator))
            std::cout << line << "\n";
    }
    return kExitOk;
}

const CommandRegistration registration(
    { "stats", "class tables and distribution statistics of a results file", kUsage, &runStats });

} // namespace

} // namespace cli
