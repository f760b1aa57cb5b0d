// siftlab-cli report: the analysis report, drawn by the companion program siftlab-lab (it needs Qt
// to write the PDF, which this program does not load).

#include "cli_companion.h"
#include "command.h"

namespace {

int runReport(const std::vector<std::string>& args)
{
    std::vector<std::string> forwarded { "report" };
    forwarded.insert(forwarded.end(), args.begin(), args.end());
    return cli::runCompanion(forwarded);
}

// No usage text here: "--help" goes to siftlab-lab, which holds it.
const cli::CommandRegistration registration({
    "report",
    "протокол анализа (\"Протокол анализа\") в виде PDF на одной странице (через siftlab-lab)",
    "",
    runReport,
});

} // namespace
