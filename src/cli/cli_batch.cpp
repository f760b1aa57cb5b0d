// siftlab-cli batch and merge: one table over many pictures, and joining per-file results files.

#include "cli_options.h"
#include "cli_progress.h"
#include "command.h"

#include "analysis/batch_run.h"
#include "imaging/picture_io.h"
#include "output/particle_table.h"
#include "output/results_writer.h"

#include <fstream>
#include <iostream>
#include <sstream>

namespace {

const char kBatchUsage[]
    = "usage: siftlab-cli batch flour [--filter F] [--jobs N] [--results FILE] FILES...\n"
      "\n"
      "Runs the flour analysis over the 1-bit BMP pictures FILES (always a black background) and prints one\n"
      "CSV table for all of them: n,length,width,area,perimeter, particles numbered across the files in\n"
      "file order. Pictures that are not 1-bit are skipped without a line.\n"
      "\n"
      "  --filter F      perimeter filter 0..100 (default 10)\n"
      "  --jobs N        pictures analysed at once (default: one per core, bounded by free memory); the\n"
      "                  table is the same whatever N\n"
      "  --results FILE  also write the results file (\"Сохранить как...\"); written, empty, also when\n"
      "                  no particle is found, so that per-file results can always be merged\n"
      "\n"
      "Exit status: 0 with particles, 1 with none, 2 on bad input or a picture that cannot be read (the\n"
      "lines of the pictures before it are printed).\n";

const char kMergeUsage[]
    = "usage: siftlab-cli merge [--results FILE] RESULTS...\n"
      "\n"
      "Joins results files (one per picture, as \"siftlab-cli batch ... --results\" writes them) in the\n"
      "given order into one table, as one batch over the same pictures in that order would number it:\n"
      "prints n,length,width,area,perimeter as CSV, and with --results writes the joined results file.\n"
      "\n"
      "Exit status: 0 with rows, 1 with none, 2 when a file cannot be read or is no results file.\n";

// The text rows of a batch table: number, length, width, area, perimeter (and light area).
std::vector<std::vector<std::string>> textRows(const std::vector<sift::ParticleMeasure>& rows)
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

std::string csv(const std::vector<std::vector<std::string>>& rows)
{
    std::string out = "n,length,width,area,perimeter\n";
    for (const auto& row : rows) {
        for (std::size_t c = 0; c < row.size(); ++c)
            out += (c ? "," : "") + row[c];
        out += "\n";
    }
    return out;
}

int runBatchCommand(const std::vector<std::string>& args)
{
    if (args.empty() || args[0] != "flour") {
        if (!args.empty() && (args[0] == "grain" || args[0] == "groats"))
            throw cli::UsageError { "batch " + args[0] + " is not available yet; only batch flour runs" };
        throw cli::UsageError { "expected batch flour (see siftlab-cli batch --help)" };
    }
    const cli::ParsedArguments parsed = cli::parseArguments(
        std::vector<std::string>(args.begin() + 1, args.end()), { "--filter", "--jobs", "--results" });
    sift::BatchParams params;
    int jobs = 0;
    std::string resultsPath;
    for (const auto& [name, value] : parsed.options) {
        if (name == "--filter")
            params.filter = cli::wholeNumberOption(name, value, 0, 100);
        else if (name == "--jobs")
            jobs = cli::wholeNumberOption(name, value, 1, 1024);
        else
            resultsPath = value;
    }
    if (parsed.files.empty())
        throw cli::UsageError { "expected one or more pictures (see siftlab-cli batch --help)" };
    const int workers = sift::boundedWorkerCount(jobs, parsed.files.size(), sift::batchWorkingBytes(parsed.files));
    sift::StopToken token;
    sift::BatchResult result;
    {
        cli::TerminalProgress progress("batch flour");
        result = sift::runBatch(parsed.files, params, workers, token, progress);
    }
    const std::vector<std::vector<std::string>> rows = textRows(result.rows);
    std::cout << csv(rows) << std::flush;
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
                throw cli::UsageError { path + ":" + std::to_string(lineNumber) + ": not a results line" };
            row.push_back(cell);
        }
        if (row.size() == 1)
            continue;
        if (!rows.empty() && rows.front().size() != row.size())
            throw cli::UsageError { path + ":" + std::to_string(lineNumber) + ": the number of columns changes" };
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
        throw cli::UsageError { "expected one or more results files (see siftlab-cli merge --help)" };
    std::vector<std::vector<std::string>> rows;
    for (const std::string& file : parsed.files)
        for (auto& row : readResultsRows(file)) {
            if (!rows.empty() && rows.front().size() != row.size())
                throw cli::UsageError { file + ": its columns differ from the files before it" };
            row[0] = std::to_string(rows.size() + 1);
            rows.push_back(std::move(row));
        }
    std::cout << csv(rows) << std::flush;
    if (!resultsPath.empty())
        writeText(resultsPath, resultsFile(rows));
    return rows.empty() ? cli::kExitNothingFound : cli::kExitOk;
}

const cli::CommandRegistration batchRegistration({
    "batch",
    "one particle table over many pictures (flour), CSV",
    kBatchUsage,
    runBatchCommand,
});

const cli::CommandRegistration mergeRegistration({
    "merge",
    "join per-picture results files into one table, rows renumbered",
    kMergeUsage,
    runMerge,
});

} // namespace
