// siftlab-lab: the laboratory commands that need Qt, kept out of siftlab-cli so that its other
// commands start without loading Qt. siftlab-cli runs this program for them with the same arguments.

#include "lab_commands.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <iostream>
#include <new>

namespace {

const lab::Command kCommands[] = {
    { "report", "the analysis report (\"Протокол анализа\") as a one-page PDF", lab::kReportUsage, lab::runReport },
};

void printUsage(std::ostream& out)
{
    out << "usage: siftlab-lab COMMAND [OPTIONS] ARGS...\n       siftlab-lab COMMAND --help\n\ncommands:\n";
    for (const lab::Command& c : kCommands)
        out << "  " << c.name << std::string(std::max<std::size_t>(1, 10 - std::strlen(c.name)), ' ') << c.summary
            << "\n";
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        printUsage(std::cerr);
        return lab::kExitBadInput;
    }
    const std::string name = argv[1];
    if (name == "--help" || name == "-h" || name == "help") {
        printUsage(std::cout);
        return lab::kExitOk;
    }
    const auto* command = std::find_if(
        std::begin(kCommands), std::end(kCommands), [&](const lab::Command& c) { return name == c.name; });
    if (command == std::end(kCommands)) {
        std::cerr << "siftlab-lab: неизвестная команда «" << name << "» (см. siftlab-lab --help)\n";
        return lab::kExitBadInput;
    }
    const std::vector<std::string> args(argv + 2, argv + argc);
    if (std::find(args.begin(), args.end(), "--help") != args.end()) {
        std::cout << command->usage;
        return lab::kExitOk;
    }
    try {
        return command->run(argc, argv, args);
    } catch (const lab::UsageError& e) {
        std::cerr << "siftlab-lab " << name << ": " << e.message << "\n";
    } catch (const std::bad_alloc&) {
        std::cerr << "siftlab-lab " << name << ": Недостаточно памяти.\n";
    } catch (const std::exception& e) {
        std::cerr << "siftlab-lab " << name << ": " << e.what() << "\n";
    }
    return lab::kExitBadInput;
}
