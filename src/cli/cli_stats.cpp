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

// Registered below as this command's usage text, which main prints for "stats --help" when it
// comes before any "--".
const char* const kUsage
    = "Использование: siftlab-cli stats [--mm PPI] [--places K] [--step H] [--comma] RESULTS_FILE\n"
      "\n"
      "Выводит для каждого графика программы histogram (1 длина, 2 ширина, 3 периметр, 4 площадь,\n"
      "5 площадь светлой части, если в записи файла пять значений) строку '# <заголовок графика>',\n"
      "таблицу классов в виде CSV 'lower,count,bar_height' (нижняя граница, как её подписывает график,\n"
      "число значений, высота столбца в процентах; всегда с десятичной точкой), затем восемнадцать строк\n"
      "статистики окна статистических данных.\n"
      "\n"
      "  --mm PPI     показывать миллиметры при PPI пикселах на дюйм (по умолчанию пикселы)\n"
      "  --places K   знаков после запятой в значениях в миллиметрах, 0..5 (по умолчанию 2)\n"
      "  --step H     шаг классов в пикселах, целое число >= 1 (по умолчанию выбирается для каждого графика)\n"
      "  --comma      десятичная запятая в строках статистики\n";

// Reads the value that follows the option at args[i] and moves i onto that value, so the caller's
// loop goes on after it. strtol in base 10 skips leading spaces. Text that is empty, has trailing
// characters or falls outside lo..hi throws UsageError naming the option. For example, "--places
// 7" and "--places 2x" are both rejected. An overflowing number is clamped by strtol to LONG_MAX
// and then fails the hi check.
long wholeArgument(const std::vector<std::string>& args, std::size_t& i, long lo, long hi)
{
    if (i + 1 >= args.size())
        throw UsageError { args[i] + ": не указано значение" };
    // The pre-increment makes args[i] the value, so the error below names the option as args[i -
    // 1].
    const std::string& text = args[++i];
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || v < lo || v > hi)
        throw UsageError { args[i - 1] + ": нужно целое число от " + std::to_string(lo) + " до " + std::to_string(hi)
            + ", а не «" + text + "»" };
    return v;
}

// Parses the options, loads and sorts the results file, then prints each chart in turn: the title
// line, the CSV class rows, then the statistics lines. Returns kExitOk, and reports every bad
// input by throwing UsageError.
int runStats(const std::vector<std::string>& args)
{
    std::optional<long> resolution;
    long places = 2;
    std::optional<long> step;
    char separator = '.';
    std::string path;
    bool onlyFiles = false; // after "--"
    // A lone "-" is taken as a file name, because the unknown-option test needs more than one
    // character. Only the first "--" is consumed; a later "--" is taken as a file name.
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
    // The third argument is passed as false. A failed read ends the command with the reader's own
    // error text.
    const sift::ReadResult read = sift::readResultsFile(path, data, false);
    if (!read.ok)
        throw UsageError { read.error };
    if (data.recordCount() == 0)
        throw UsageError { "Файл " + path + " не содержит результатов измерений." };
    // The value lists are sorted in place once, before chooseClassStep, buildChart and
    // statisticsLines read them for any chart.
    sift::sortValueLists(data.values);

    const bool pixels = !resolution;
    // Records of five values add the fifth chart. Any other count gives the four charts 1 to 4.
    const int charts = data.valuesPerRecord() == 5 ? 5 : 4;
    for (int number = 1; number <= charts; ++number) {
        const sift::ChartKind& kind = sift::chartKind(number);
        const std::vector<double>& values = data.values[std::size_t(kind.list)];
        sift::ChartSettings settings;
        settings.pixelUnits = pixels;
        // The --mm resolution was range-checked to 1..100000, so the int cast cannot overflow.
        settings.factor = sift::unitFactor(number, pixels, pixels ? 600 : int(*resolution));
        settings.decimals = int(places);
        // --step gives every chart the same class width. Without it, each chart's width is chosen
        // from that chart's own values.
        settings.step = step ? double(*step) : sift::chooseClassStep(values);
        const sift::ChartModel model = sift::buildChart(values, {}, settings);
        // The error ends the whole command, but the tables of earlier charts are already written
        // to stdout.
        if (!model.error.empty())
            throw UsageError { path + ": " + kind.title + ": " + model.error };

        std::cout << "# " << kind.title << "\n";
        std::cout << "lower,count,bar_height\n";
        // One row is printed per entry of classCounts. The bar at the same index supplies the
        // label and the height.
        for (std::size_t c = 0; c < model.classCounts.size(); ++c) {
            const sift::ChartBar& bar = model.data.bars[c];
            // Heights go through formatGeneral and ignore --comma, which is why the class table
            // always uses a decimal point.
            std::cout << bar.label << "," << model.classCounts[c] << "," << sift::formatGeneral(bar.height) << "\n";
        }
        // The --comma separator reaches only these statistics lines.
        for (const std::string& line : sift::statisticsLines(values, settings.factor, int(places), separator))
            std::cout << line << "\n";
    }
    return kExitOk;
}

// This static object registers the command while the program starts, before main looks it up by
// name.
const CommandRegistration registration(
    { "stats", "таблицы классов и статистика распределений файла результатов", kUsage, &runStats });

} // namespace

} // namespace cli
