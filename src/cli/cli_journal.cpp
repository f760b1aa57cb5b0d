// siftlab-cli journal: the journal of analyses, carried out by the companion program siftlab-lab
// (it needs Qt SQL, which this program does not load).

#include "cli_companion.h"
#include "command.h"

namespace {

int runJournal(const std::vector<std::string>& args)
{
    std::vector<std::string> forwarded { "journal" };
    forwarded.insert(forwarded.end(), args.begin(), args.end());
    return cli::runCompanion(forwarded);
}

// No usage text here: "--help" goes to siftlab-lab, which holds it.
const cli::CommandRegistration registration({
    "journal",
    "журнал анализов: list, show N, export --csv, record (через siftlab-lab)",
    "",
    runJournal,
});

} // namespace
