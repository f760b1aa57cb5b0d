// siftlab-cli bran: the bran evaluation of colour pictures, one CSV row per picture.

#include "cli_options.h"
#include "cli_progress.h"
#include "command.h"

#include "analysis/bran_evaluation.h"

#include <iostream>
#include <sstream>

namespace {

const char kUsage[]
    = "usage: siftlab-cli bran [--level L] [--levels B,G,R] [--grid NXxNY] [--jobs N] FILES...\n"
      "\n"
      "Rates colour pictures (BMP or JPEG; 4, 8 or 24 bits) by their share of dark pixels in a grid of\n"
      "NX x NY cells, as \"Мука (оболочки)\" does, and prints one CSV line per picture in file order:\n"
      "file,overall,red,green,blue. Each of the four text fields (quoted) holds the mean (\" %6.2f\")\n"
      "and then the dark share of every cell (\" %8.6f\"), cells numbered along each band from the top.\n"
      "\n"
      "  --level L       overall level: a pixel is dark when (B+G+R) div 3 < L (default 170)\n"
      "  --levels B,G,R  blue, green and red levels (default 170,170,170)\n"
      "  --grid NXxNY    cells across and down, NX x NY at most 64 (default 1x1)\n"
      "  --jobs N        pictures evaluated at once (default: one per core, bounded by free memory)\n"
      "\n"
      "Pictures of another depth or too small for the grid (width div NX or height div NY below 3) are\n"
      "skipped. A picture that cannot be read ends the run: the lines before it are printed.\n"
      "\n"
      "Exit status: 0 with at least one line, 1 when no picture was evaluated, 2 on bad input.\n";

int levelValue(const std::string& option, const std::string& text)
{
    const std::optional<int> v = sift::parseBranField(text);
    if (!v)
        throw cli::UsageError { option + ": " + sift::kBranBadNumber + " ('" + text + "')" };
    return *v;
}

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

int runBran(const std::vector<std::string>& args)
{
    const cli::ParsedArguments parsed = cli::parseArguments(args, { "--level", "--levels", "--grid", "--jobs" });
    sift::BranParams params;
    int jobs = 0;
    for (const auto& [name, value] : parsed.options) {
        if (name == "--level") {
            params.level = levelValue(name, value);
        } else if (name == "--levels") {
            std::istringstream in(value);
            std::string b, g, r, extra;
            if (!std::getline(in, b, ',') || !std::getline(in, g, ',') || !std::getline(in, r, ',')
                || std::getline(in, extra))
                throw cli::UsageError { "--levels needs three levels B,G,R, not '" + value + "'" };
            params.blueLevel = levelValue(name, b);
            params.greenLevel = levelValue(name, g);
            params.redLevel = levelValue(name, r);
        } else if (name == "--grid") {
            const auto x = value.find_first_of("xX");
            if (x == std::string::npos)
                throw cli::UsageError { "--grid needs NXxNY, not '" + value + "'" };
            params.columns = levelValue(name, value.substr(0, x));
            params.rows = levelValue(name, value.substr(x + 1));
        } else {
            jobs = cli::wholeNumberOption(name, value, 1, 1024);
        }
    }
    if (const std::string error = sift::branParamsError(params); !error.empty())
        throw cli::UsageError { error };
    if (parsed.files.empty())
        throw cli::UsageError { "expected one or more pictures (see siftlab-cli bran --help)" };

    // A worker holds one 24-bit picture; the largest usual scan is some tens of MB.
    const int workers = sift::boundedWorkerCount(jobs, parsed.files.size(), std::size_t(64) << 20);
    sift::StopToken token;
    sift::BranRunResult result;
    {
        cli::TerminalProgress progress("bran");
        result = sift::runBranEvaluation(parsed.files, params, '.', workers, token, progress);
    }
    std::string csv = "file,overall,red,green,blue\n";
    for (const sift::BranRow& row : result.rows)
        csv += quoted(row.file) + "," + quoted(row.overall) + "," + quoted(row.red) + "," + quoted(row.green) + ","
            + quoted(row.blue) + "\n";
    std::cout << csv << std::flush;
    if (result.outcome == sift::BatchOutcome::Failed) {
        std::cerr << "siftlab-cli bran: " << result.error << "\n";
        return cli::kExitBadInput;
    }
    return result.rows.empty() ? cli::kExitNothingFound : cli::kExitOk;
}

const cli::CommandRegistration registration({
    "bran",
    "bran evaluation: dark shares in a grid of cells of colour pictures, CSV",
    kUsage,
    runBran,
});

} // namespace
