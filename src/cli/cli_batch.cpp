// siftlab-cli batch and merge: one table over many pictures, and joining per-file results files.

#include "cli_options.h"
#include "cli_progress.h"
#include "cli_results.h"
#include "command.h"

#include "analysis/auto_threshold.h"
#include "analysis/batch_run.h"
#include "imaging/picture_io.h"
#include "output/particle_table.h"
#include "output/results_writer.h"

#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>

namespace {

const char kBatchUsage[]
    = "Использование: siftlab-cli batch flour [--filter F] [--jobs N] [--results ФАЙЛ] ФАЙЛЫ...\n"
      "               siftlab-cli batch grain [--level L|--auto M] [--filter F] [--no-auto-contrast] [--light L]\n"
      "                                       [--smooth S] [--jobs N] [--results ФАЙЛ] ФАЙЛЫ...\n"
      "               siftlab-cli batch groats [--level L|--auto M] [--inner T] [--filter F] [--no-auto-contrast]\n"
      "                                        [--light L] [--smooth S] [--jobs N] [--results ФАЙЛ] ФАЙЛЫ...\n"
      "\n"
      "Ситоскопия нескольких файлов: частицы всех ФАЙЛОВ в одной таблице CSV на стандартном выводе,\n"
      "n,length,width,area,perimeter (groats ещё light_area), в пикселях; номера идут подряд по файлам в\n"
      "их порядке.\n"
      "  flour   чёрно-белые (1 бит) рисунки BMP, всегда на чёрном фоне; другие файлы пропускаются\n"
      "  grain   цветные рисунки BMP и JPEG (4, 8 и 24 бита; другие пропускаются): частица - пиксели\n"
      "          ярче уровня распознавания\n"
      "  groats  как grain, и пиксели частицы ярче внутреннего уровня - светлые (\"Площадь (светл.)\")\n"
      "\n"
      "  --filter F        фильтр по периметру: flour 0..100 (по умолчанию 10), grain и groats 0..1000\n"
      "                    (по умолчанию 20)\n"
      "  --level L         уровень распознавания 0..255 (по умолчанию 45)\n"
      "  --auto M          уровень каждого рисунка по его гистограмме яркости (после автоконтраста и\n"
      "                    освещённости): otsu, triangle или valley; уровень каждого рисунка - на stderr\n"
      "                    (внутренний уровень groats поднимается до уровня + 1, если он не выше)\n"
      "  --inner T         внутренний уровень groats, от L + 1 до 255 (по умолчанию 70)\n"
      "  --no-auto-contrast  без автоконтраста рисунков\n"
      "  --light L         освещённость: осветлить рисунки с силой L 1..100\n"
      "  --smooth S        сглаживание: S проходов 1..10\n"
      "  --jobs N          сколько рисунков обрабатывать одновременно (по умолчанию по числу ядер, в\n"
      "                    пределах свободной памяти); таблица от N не зависит\n"
      "  --results ФАЙЛ    записать также файл результатов (как \"Сохранить как...\"); пустой, когда\n"
      "                    частиц нет, чтобы результаты по файлам всегда можно было объединить (merge)\n"
      "\n"
      "Код выхода: 0 - есть частицы, 1 - частиц нет, 2 - ошибка в параметрах или файл не читается\n"
      "(строки файлов до него выводятся).\n";

const char kMergeUsage[]
    = "Использование: siftlab-cli merge [--results ФАЙЛ] РЕЗУЛЬТАТЫ...\n"
      "\n"
      "Объединяет файлы результатов (по одному на рисунок, как их пишет \"siftlab-cli batch ... --results\")\n"
      "в заданном порядке в одну таблицу и нумерует строки так, как их пронумеровала бы одна обработка\n"
      "тех же рисунков: выводит n,length,width,area,perimeter (и light_area) в CSV, с --results пишет\n"
      "объединённый файл результатов.\n"
      "\n"
      "Код выхода: 0 - есть строки, 1 - строк нет, 2 - файл не читается или не является файлом\n"
      "результатов.\n";

// The text rows of a batch table: number, length, width, area, perimeter (and light area).
std::vector<std::vector<std::string>> textRows(const sift::ParticleRows& rows)
{
    std::vector<std::vector<std::string>> text;
    for (const sift::ParticleMeasure& m : rows) {
        text.push_back({ std::to_string(m.number), std::to_string(m.length), std::to_string(m.width),
            std::to_string(m.area), std::to_string(m.perimeter) });
        if (m.lightArea)
            text.back().push_back(std::to_string(*m.lightArea));
    }
    return text;
}

// The results file of the table, written as the program's "Сохранить как..." writes it.
std::string resultsFile(const std::vector<std::vector<std::string>>& rows)
{
    if (rows.empty())
        return {};
    sift::ResultsTable table;
    table.setColumnCount(int(rows.front().size()));
    table.setParticleTitles(rows.front().size() > 5);
    table.setRowCount(int(rows.size()) + 1);
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c)
            table.setCell(int(c), int(r + 1), rows[r][c]);
    return sift::resultsFileContent(table, sift::ResultsFileOptions {});
}

void writeText(const std::string& path, const std::string& text)
{
    sift::writeFileBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

std::string csv(const std::vector<std::vector<std::string>>& rows, bool lightColumn)
{
    std::string out = lightColumn ? "n,length,width,area,perimeter,light_area\n" : "n,length,width,area,perimeter\n";
    for (const auto& row : rows) {
        for (std::size_t c = 0; c < row.size(); ++c)
            out += (c ? "," : "") + row[c];
        out += "\n";
    }
    return out;
}

sift::BatchKind batchKind(const std::vector<std::string>& args)
{
    if (!args.empty()) {
        if (args[0] == "flour")
            return sift::BatchKind::Flour;
        if (args[0] == "grain")
            return sift::BatchKind::Grain;
        if (args[0] == "groats")
            return sift::BatchKind::Groats;
    }
    throw cli::UsageError { "нужно batch flour, grain или groats (см. siftlab-cli batch --help)" };
}

int runBatchCommand(const std::vector<std::string>& args)
{
    const sift::BatchKind kind = batchKind(args);
    const bool flour = kind == sift::BatchKind::Flour;
    const bool groats = kind == sift::BatchKind::Groats;
    sift::BatchParams params = sift::defaultBatchParams(kind);
    // --no-auto-contrast is the one option without a value.
    std::vector<std::string> valued;
    for (auto a = args.begin() + 1; a != args.end(); ++a)
        if (*a == "--no-auto-contrast" && !flour)
            params.autoContrast = false;
        else
            valued.push_back(*a);
    std::vector<std::string> known { "--filter", "--jobs", "--results" };
    if (!flour)
        known.insert(known.end(), { "--level", "--auto", "--light", "--smooth" });
    if (groats)
        known.push_back("--inner");
    const cli::ParsedArguments parsed = cli::parseArguments(valued, known);
    int jobs = 0;
    std::string resultsPath;
    std::optional<int> inner;
    bool levelGiven = false;
    for (const auto& [name, value] : parsed.options) {
        if (name == "--filter")
            params.filter = cli::wholeNumberOption(name, value, sift::BatchParams::kMinFilter,
                flour ? sift::BatchParams::kMaxFlourFilter : sift::BatchParams::kMaxFilter);
        else if (name == "--level") {
            levelGiven = true;
            params.level
                = cli::wholeNumberOption(name, value, sift::BatchParams::kMinLevel, sift::BatchParams::kMaxLevel);
        } else if (name == "--auto") {
            params.autoMethod = cli::autoMethodOption(value);
        } else if (name == "--inner")
            inner = cli::wholeNumberOption(name, value, sift::BatchParams::kMinLevel, sift::BatchParams::kMaxInner);
        else if (name == "--light") {
            params.brighten = true;
            params.light
                = cli::wholeNumberOption(name, value, sift::BatchParams::kMinLight, sift::BatchParams::kMaxLight);
        } else if (name == "--smooth") {
            params.smooth = true;
            params.smoothPasses = cli::wholeNumberOption(
                name, value, sift::BatchParams::kMinSmoothPasses, sift::BatchParams::kMaxSmoothPasses);
        } else if (name == "--jobs")
            jobs = cli::wholeNumberOption(name, value, 1, 1024);
        else
            resultsPath = value;
    }
    if (params.autoMethod && levelGiven)
        throw cli::UsageError { "--auto и --level вместе не задаются" };
    if (inner)
        params.inner = *inner;
    // The window keeps the inner level above the recognition level; so does the command line.
    if (groats && params.inner <= params.level) {
        if (inner)
            throw cli::UsageError { "--inner: нужен уровень больше уровня распознавания " + std::to_string(params.level)
                + ", а не «" + std::to_string(params.inner) + "»" };
        params.inner = params.level + 1;
        if (params.inner > sift::BatchParams::kMaxInner)
            throw cli::UsageError { "--level: для groats нужен уровень до 254, а не «255»" };
    }
    if (parsed.files.empty())
        throw cli::UsageError { "не указаны рисунки (см. siftlab-cli batch --help)" };
    const int workers = sift::boundedWorkerCount(jobs, parsed.files.size(), sift::batchWorkingBytes(parsed.files));
    sift::StopToken token;
    sift::BatchResult result;
    {
        cli::TerminalProgress progress("batch " + args[0]);
        result = sift::runBatch(parsed.files, params, workers, token, progress,
            [&](std::size_t number, std::size_t count) { progress.setFile(number, count); });
    }
    // The table keeps its columns: the level each picture got goes to stderr.
    if (params.autoMethod)
        cli::reportFileLevels("batch", parsed.files, result.levels, *params.autoMethod, 0, "частиц нет");
    const std::vector<std::vector<std::string>> rows = textRows(result.rows);
    std::cout << csv(rows, groats) << std::flush;
    if (result.outcome == sift::BatchOutcome::Failed) {
        std::cerr << "siftlab-cli batch: " << result.error << "\n";
        return cli::kExitBadInput;
    }
    if (!resultsPath.empty())
        writeText(resultsPath, resultsFile(rows));
    return rows.empty() ? cli::kExitNothingFound : cli::kExitOk;
}

// The rows of one results file: lines of whole numbers separated by blanks, all lines of the same
// length. UsageError naming the file otherwise.
std::vector<std::vector<std::string>> readResultsRows(const std::string& path)
{
    const std::vector<uint8_t> bytes = sift::readFileBytes(path);
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    std::vector<std::vector<std::string>> rows;
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::istringstream cells(line);
        std::vector<std::string> row { "" };
        for (std::string cell; cells >> cell;) {
            if (cell.find_first_not_of("0123456789") != std::string::npos)
                throw cli::UsageError { path + ":" + std::to_string(lineNumber) + ": это не строка результатов" };
            row.push_back(cell);
        }
        if (row.size() == 1)
            continue;
        if (!rows.empty() && rows.front().size() != row.size())
            throw cli::UsageError { path + ":" + std::to_string(lineNumber) + ": меняется число столбцов" };
        rows.push_back(std::move(row));
    }
    return rows;
}

int runMerge(const std::vector<std::string>& args)
{
    const cli::ParsedArguments parsed = cli::parseArguments(args, { "--results" });
    std::string resultsPath;
    for (const auto& [name, value] : parsed.options)
        resultsPath = value;
    if (parsed.files.empty())
        throw cli::UsageError { "не указаны файлы результатов (см. siftlab-cli merge --help)" };
    std::vector<std::vector<std::string>> rows;
    for (const std::string& file : parsed.files)
        for (auto& row : readResultsRows(file)) {
            if (!rows.empty() && rows.front().size() != row.size())
                throw cli::UsageError { file + ": столбцы не те, что в файлах перед ним" };
            row[0] = std::to_string(rows.size() + 1);
            rows.push_back(std::move(row));
        }
    std::cout << csv(rows, !rows.empty() && rows.front().size() > 5) << std::flush;
    if (!resultsPath.empty())
        writeText(resultsPath, resultsFile(rows));
    return rows.empty() ? cli::kExitNothingFound : cli::kExitOk;
}

const cli::CommandRegistration batchRegistration({
    "batch",
    "одна таблица частиц по многим рисункам (мука, зерно, крупа), CSV",
    kBatchUsage,
    runBatchCommand,
});

const cli::CommandRegistration mergeRegistration({
    "merge",
    "объединить файлы результатов по рисункам в одну таблицу с новой нумерацией",
    kMergeUsage,
    runMerge,
});

} // namespace
