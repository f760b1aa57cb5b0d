#pragma once

// The commands of siftlab-lab: the work of siftlab-cli that needs Qt (the report's PDF).

#include <string>
#include <vector>

namespace lab {

/// Exit statuses, as siftlab-cli's.
constexpr int kExitOk = 0;
constexpr int kExitBadInput = 2;

/// Thrown by a command for bad input; main() prints "siftlab-lab <command>: <message>" and exits with 2.
struct UsageError {
    std::string message;
};

/// One command: its name, one line for the command list, the full help, and the function that runs
/// it on the arguments after the name (it may create the QGuiApplication it needs).
struct Command {
    const char* name;
    const char* summary;
    const char* usage;
    int (*run)(int argc, char** argv, const std::vector<std::string>& args);
};

/// siftlab-lab report: the analysis report as a PDF.
int runReport(int argc, char** argv, const std::vector<std::string>& args);
extern const char kReportUsage[];

} // namespace lab
