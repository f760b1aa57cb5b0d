#pragma once

#include <string>
#include <vector>

namespace cli {

/// Exit statuses shared by every command.
constexpr int kExitOk = 0;
constexpr int kExitNothingFound = 1;
constexpr int kExitBadInput = 2;

/// One sub-command of siftlab-cli. Each command file registers itself with a static
/// CommandRegistration, so main() needs no list of them.
struct Command {
    std::string name;
    std::string summary; // one line for the command list
    std::string usage; // full help text printed by "siftlab-cli NAME --help"
    int (*run)(const std::vector<std::string>& args); // arguments after the command name
};

void registerCommand(const Command& command);
const std::vector<Command>& commands();

struct CommandRegistration {
    explicit CommandRegistration(const Command& command) { registerCommand(command); }
};

/// Thrown by commands for bad input; main() prints "siftlab-cli: <message>" and exits with 2.
struct UsageError {
    std::string message;
};

} // namespace cli
