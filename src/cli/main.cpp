#include "command.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <iostream>
#include <new>

namespace cli {

namespace {
std::vector<Command>& registry()
{
    static std::vector<Command> list;
    return list;
}
} // namespace

void registerCommand(const Command& command)
{
    registry().push_back(command);
}

const std::vector<Command>& commands()
{
    return registry();
}

} // namespace cli

namespace {

void printUsage(std::ostream& out)
{
    out << "usage: siftlab-cli COMMAND [OPTIONS] ARGS...\n"
           "       siftlab-cli COMMAND --help\n\ncommands:\n";
    std::vector<cli::Command> list = cli::commands();
    std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    for (const cli::Command& c : list)
        out << "  " << c.name << std::string(c.name.size() < 10 ? 10 - c.name.size() : 1, ' ') << c.summary << "\n";
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        printUsage(std::cerr);
        return cli::kExitBadInput;
    }
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        printUsage(std::cout);
        return cli::kExitOk;
    }
    const auto& list = cli::commands();
    const auto it = std::find_if(list.begin(), list.end(), [&](const cli::Command& c) { return c.name == args[0]; });
    if (it == list.end()) {
        std::cerr << "siftlab-cli: неизвестная команда «" << args[0] << "» (см. siftlab-cli --help)\n";
        return cli::kExitBadInput;
    }
    std::vector<std::string> rest(args.begin() + 1, args.end());
    // A command without a usage text (one carried out by siftlab-lab) prints its own.
    if (!it->usage.empty() && std::find(rest.begin(), rest.end(), "--help") != rest.end()) {
        std::cout << it->usage;
        return cli::kExitOk;
    }
    try {
        return it->run(rest);
    } catch (const cli::UsageError& e) {
        std::cerr << "siftlab-cli " << it->name << ": " << e.message << "\n";
        return cli::kExitBadInput;
    } catch (const std::bad_alloc&) {
        std::cerr << "siftlab-cli " << it->name << ": Недостаточно памяти.\n";
        return cli::kExitBadInput;
    } catch (const std::filesystem::filesystem_error& e) {
        // The library's own text is English: the path and the system's reason in our words.
        std::cerr << "siftlab-cli " << it->name << ": Ошибка при работе с " << e.path1().string() << ": "
                  << std::strerror(e.code().value()) << ".\n";
        return cli::kExitBadInput;
    } catch (const std::exception& e) {
        std::cerr << "siftlab-cli " << it->name << ": " << e.what() << "\n";
        return cli::kExitBadInput;
    }
}
