#pragma once

#include <string>
#include <vector>

namespace lab {

/// Exit statuses, as siftlab-cli gives them.
constexpr int kExitOk = 0;
constexpr int kExitNothingFound = 1;
constexpr int kExitBadInput = 2;

/// Thrown by commands for bad input; main() prints "siftlab-lab COMMAND: <message>" and exits with 2.
struct UsageError {
    std::string message;
};

/// Splits args into options with a value ("--name value" or "--name=value"), flags (no value) and
/// plain arguments. Options and flags not listed are refused with UsageError.
struct Arguments {
    std::vector<std::pair<std::string, std::string>> options;
    std::vector<std::string> flags;
    std::vector<std::string> plain;
    /// The last value given to name, or fallback.
    std::string value(const std::string& name, const std::string& fallback = {}) const;
    bool has(const std::string& name) const;
    bool flag(const std::string& name) const;
};
Arguments parseArguments(const std::vector<std::string>& args, const std::vector<std::string>& valued,
    const std::vector<std::string>& flags = {});

/// The name the program was started under ("siftlab-lab", or "siftlab-cli" when that program runs
/// this one for its command), for messages.
const std::string& programName();
void setProgramName(const std::string& name);

/// One command: its name, one line for the command list, the full help, and the function that runs
/// it on the arguments after the name (it creates the Qt application it needs).
struct Command {
    const char* name;
    const char* summary;
    const char* usage;
    int (*run)(int argc, char** argv, const std::vector<std::string>& args);
};

/// The `report` command (lab_report.cpp): the analysis report as a PDF.
int runReport(int argc, char** argv, const std::vector<std::string>& args);
extern const char kReportUsage[];

/// The `journal` command (lab_journal.cpp).
int runJournal(const std::vector<std::string>& args);
extern const char kJournalUsage[];

} // namespace lab
