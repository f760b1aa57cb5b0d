// siftlab-cli bran: the bran evaluation of colour pictures, one CSV row per picture.

#include "cli_options.h"
#include "cli_progress.h"
#include "cli_results.h"
#include "command.h"

#include "analysis/bran_evaluation.h"

#include <iostream>
#include <sstream>

namespace {

const char kUsage[]
    = "Использование: siftlab-cli bran [--level L|--auto M] [--levels B,G,R] [--grid NXxNY] [--jobs N] ФАЙЛЫ...\n"
      "\n"
      "Оценивает цветные рисунки (BMP или JPEG; 4, 8 или 24 бита) по доле тёмных пикселей в сетке из\n"
      "NX x NY ячеек, как \"Мука (оболочки)\", и выводит по строке CSV на рисунок в порядке файлов:\n"
      "file,overall,red,green,blue. Каждое из четырёх текстовых полей (в кавычках) содержит среднее\n"
      "(\" %6.2f\") и затем долю тёмных пикселей каждой ячейки (\" %8.6f\"), ячейки по полосам сверху.\n"
      "\n"
      "  --level L       общий уровень: пиксель тёмный, когда (B+G+R) div 3 < L (по умолчанию 170)\n"
      "  --auto M        общий уровень каждого рисунка по его гистограмме яркости: otsu, triangle или\n"
      "                  valley (тёмные - нижний класс 0..t, L = t + 1); t и L каждого рисунка - на stderr\n"
      "  --levels B,G,R  уровни синего, зелёного и красного (по умолчанию 170,170,170)\n"
      "  --grid NXxNY    ячеек по горизонтали и вертикали, NX x NY не больше 64 (по умолчанию 1x1)\n"
      "  --jobs N        сколько рисунков обрабатывать одновременно (по умолчанию по числу ядер, в\n"
      "                  пределах свободной памяти)\n"
      "\n"
      "Рисунки другой глубины цвета или слишком малые для сетки (ширина div NX или высота div NY меньше\n"
      "3) пропускаются. Файл, который не читается, завершает обработку: строки до него выводятся.\n"
      "\n"
      "Код выхода: 0 - есть хотя бы одна строка, 1 - ни один рисунок не оценён, 2 - ошибка в параметрах.\n";

// Parses every numeric field of this command, whether levels or grid sizes, through
// parseBranField. A refusal becomes a UsageError that names the option and the offending text.
// Range checks are left to branParamsError.
int levelValue(const std::string& option, const std::string& text)
{
    const std::optional<int> v = sift::parseBranField(text);
    if (!v)
        throw cli::UsageError { option + ": " + sift::kBranBadNumber + " («" + text + "»)" };
    return *v;
}

// CSV quoting: the text is wrapped in double quotes and every embedded quote is doubled, so a"b
// becomes "a""b". Commas and line breaks need nothing more inside quotes.
std::string quoted(const std::string& text)
{
    std::string q = "\"";
    for (char ch : text) {
        if (ch == '"')
            q += '"';
        q += ch;
    }
    return q + "\"";
}

// Collects parameters, evaluates all files with a bounded number of workers, and prints the CSV to
// stdout. A run that stops on an unreadable file still prints the rows that came before it.
int runBran(const std::vector<std::string>& args)
{
    const cli::ParsedArguments parsed
        = cli::parseArguments(args, { "--level", "--auto", "--levels", "--grid", "--jobs" });
    sift::BranParams params;
    // Stays 0 when --jobs is absent, and boundedWorkerCount receives it as is.
    int jobs = 0;
    bool levelGiven = false;
    for (const auto& [name, value] : parsed.options) {
        if (name == "--level") {
            levelGiven = true;
            params.level = levelValue(name, value);
        } else if (name == "--auto") {
            params.autoMethod = cli::autoMethodOption(value);
        } else if (name == "--levels") {
            std::istringstream in(value);
            std::string b, g, r, extra;
            // Exactly three comma-separated fields are required. For 1,2,3,4 the fourth read
            // succeeds and the value is refused; for 1,2 the third read fails.
            if (!std::getline(in, b, ',') || !std::getline(in, g, ',') || !std::getline(in, r, ',')
                || std::getline(in, extra))
                throw cli::UsageError { "--levels: нужны три уровня B,G,R, а не «" + value + "»" };
            params.blueLevel = levelValue(name, b);
            params.greenLevel = levelValue(name, g);
            params.redLevel = levelValue(name, r);
        } else if (name == "--grid") {
            // The split is at the first x or X, so 4x3 gives 4 columns and 3 rows.
            const auto x = value.find_first_of("xX");
            if (x == std::string::npos)
                throw cli::UsageError { "--grid: нужно NXxNY, а не «" + value + "»" };
            params.columns = levelValue(name, value.substr(0, x));
            params.rows = levelValue(name, value.substr(x + 1));
        } else {
            // The only name left is --jobs, limited to 1..1024.
            jobs = cli::wholeNumberOption(name, value, 1, 1024);
        }
    }
    if (params.autoMethod && levelGiven)
        throw cli::UsageError { "--auto и --level вместе не задаются" };
    // branParamsError returns an empty string for acceptable parameters and a message otherwise.
    if (const std::string error = sift::branParamsError(params); !error.empty())
        throw cli::UsageError { error };
    if (parsed.files.empty())
        throw cli::UsageError { "не указаны рисунки (см. siftlab-cli bran --help)" };

    // A worker holds one 24-bit picture; the largest usual scan is some tens of MB.
    const int workers = sift::boundedWorkerCount(jobs, parsed.files.size(), std::size_t(64) << 20);
    // Handed to the evaluation but never stopped here.
    sift::StopToken token;
    sift::BranRunResult result;
    {
        cli::TerminalProgress progress("bran");
        // The callback passes the current file number and the total to the progress display as
        // each file is taken.
        result = sift::runBranEvaluation(parsed.files, params, '.', workers, token, progress,
            [&](std::size_t number, std::size_t count) { progress.setFile(number, count); });
    }
    // Per-file levels exist only in --auto mode, so only then are they reported to stderr.
    if (params.autoMethod)
        cli::reportFileLevels(
            "bran", parsed.files, result.levels, *params.autoMethod, 1, "взят уровень " + std::to_string(params.level));
    // The whole CSV is built first and written to stdout at once, one row per evaluated picture.
    std::string csv = "file,overall,red,green,blue\n";
    for (const sift::BranRow& row : result.rows)
        csv += quoted(row.file) + "," + quoted(row.overall) + "," + quoted(row.red) + "," + quoted(row.green) + ","
            + quoted(row.blue) + "\n";
    std::cout << csv << std::flush;
    // A failed batch has already printed its rows above; the error goes to stderr and the exit
    // code is kExitBadInput.
    if (result.outcome == sift::BatchOutcome::Failed) {
        std::cerr << "siftlab-cli bran: " << result.error << "\n";
        return cli::kExitBadInput;
    }
    // Skipped pictures leave no row, so a run in which every picture was skipped ends with
    // kExitNothingFound.
    return result.rows.empty() ? cli::kExitNothingFound : cli::kExitOk;
}

const cli::CommandRegistration registration({
    "bran",
    "оценка муки по оболочкам: доли тёмных пикселей в сетке ячеек цветных рисунков, CSV",
    kUsage,
    runBran,
});

} // namespace
