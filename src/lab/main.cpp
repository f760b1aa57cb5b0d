// siftlab-lab: the commands of siftlab-cli that need Qt (the journal of analyses, the report).
// siftlab-cli starts this program from its own folder for them, so that its other commands load
// no Qt; it can also be run by itself.

#include "lab_command.h"

#include <QCoreApplication>

#include <algorithm>
#include <exception>
#include <iostream>
#include <new>

namespace lab {

namespace {
// A function-local static, so the name is initialised before its first use. setProgramName may
// overwrite it.
std::string& nameStore()
{
    static std::string name = "siftlab-lab";
    return name;
}
} // namespace

const std::string& programName()
{
    return nameStore();
}

void setProgramName(const std::string& name)
{
    nameStore() = name;
}

// Options keep their order and every match overwrites the result, so the last occurrence wins:
// "--a 1 --a 2" gives "2". The fallback is returned only when the name never appears.
std::string Arguments::value(const std::string& name, const std::string& fallback) const
{
    std::string found = fallback;
    for (const auto& [option, v] : options)
        if (option == name)
            found = v;
    return found;
}

// True when the name was given at least once, even with an empty value.
bool Arguments::has(const std::string& name) const
{
    return std::any_of(options.begin(), options.end(), [&](const auto& o) { return o.first == name; });
}

bool Arguments::flag(const std::string& name) const
{
    return std::find(flags.begin(), flags.end(), name) != flags.end();
}

// Unlike the report command's parser, this one allows repeats and treats everything after a bare
// "--" as plain arguments. A name counts as a flag only when written without "=". "--flag=x" falls
// through to the valued list and is unknown unless listed there. A valued option with no following
// argument throws.
Arguments parseArguments(
    const std::vector<std::string>& args, const std::vector<std::string>& valued, const std::vector<std::string>& flags)
{
    Arguments out;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--") {
            out.plain.insert(out.plain.end(), args.begin() + std::ptrdiff_t(i) + 1, args.end());
            break;
        }
        if (a.size() < 2 || a.compare(0, 2, "--") != 0) {
            out.plain.push_back(a);
            continue;
        }
        const std::size_t equals = a.find('=');
        const std::string name = a.substr(0, equals);
        if (std::find(flags.begin(), flags.end(), name) != flags.end() && equals == std::string::npos) {
            out.flags.push_back(name);
            continue;
        }
        if (std::find(valued.begin(), valued.end(), name) == valued.end())
            throw UsageError { "неизвестный параметр " + name };
        if (equals != std::string::npos)
            out.options.emplace_back(name, a.substr(equals + 1));
        else if (i + 1 < args.size())
            out.options.emplace_back(name, args[++i]);
        else
            throw UsageError { "у параметра " + name + " нет значения" };
    }
    return out;
}

} // namespace lab

namespace {

// The journal needs only Qt's core application (the SQL drivers are its plugins).
int runJournalCommand(int argc, char** argv, const std::vector<std::string>& args)
{
    // The core application must outlive runJournal, so it is created on this frame.
    QCoreApplication app(argc, argv);
    return lab::runJournal(args);
}

// The commands, one row each; a command creates the Qt application it needs.
const lab::Command kCommands[] = {
    { "journal", "журнал анализов: list, show, export, record, delete", lab::kJournalUsage, runJournalCommand },
    { "report", "протокол анализа (\"Протокол анализа\") в виде PDF на одной странице", lab::kReportUsage,
        lab::runReport },
};

// Names are padded to a 10-character column. A name of 9 or more characters still gets one space:
// "report" (6) gets 4, "journal" gets 3.
void printUsage(std::ostream& out)
{
    out << "Использование: siftlab-lab КОМАНДА [ПАРАМЕТРЫ] ...\n               siftlab-lab КОМАНДА --help\n\n"
           "Команды:\n";
    for (const lab::Command& c : kCommands)
        out << "  " << c.name << std::string(10 - std::min<std::size_t>(9, std::char_traits<char>::length(c.name)), ' ')
            << c.summary << "\n";
}

} // namespace

// Dispatches on the first argument. No arguments prints usage to stderr and fails; a help word
// prints it to stdout and succeeds. A known command's --help prints its usage; otherwise the
// command runs and its own return value is the exit code.
int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    // Only the end of argv[0] is compared, so a full path ending in "siftlab-cli" matches, while
    // "siftlab-cli.exe" does not.
    if (argc > 0 && std::string(argv[0]).ends_with("siftlab-cli"))
        lab::setProgramName("siftlab-cli");
    if (args.empty()) {
        printUsage(std::cerr);
        return lab::kExitBadInput;
    }
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        printUsage(std::cout);
        return lab::kExitOk;
    }
    const auto* command = std::find_if(
        std::begin(kCommands), std::end(kCommands), [&](const lab::Command& c) { return args[0] == c.name; });
    if (command == std::end(kCommands)) {
        std::cerr << lab::programName() << ": неизвестная команда «" << args[0] << "» (см. siftlab-lab --help)\n";
        return lab::kExitBadInput;
    }
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    // "--help" anywhere among the rest, even as an option's value as in "--sample --help", prints
    // the usage instead of running.
    if (std::find(rest.begin(), rest.end(), "--help") != rest.end()) {
        std::cout << command->usage;
        return lab::kExitOk;
    }
    // Every exception becomes one line "program command: message" on stderr and kExitBadInput.
    // Out-of-memory gets a fixed message.
    try {
        return command->run(argc, argv, rest);
    } catch (const lab::UsageError& e) {
        std::cerr << lab::programName() << " " << command->name << ": " << e.message << "\n";
    } catch (const std::bad_alloc&) {
        std::cerr << lab::programName() << " " << command->name << ": Недостаточно памяти.\n";
    } catch (const std::exception& e) {
        std::cerr << lab::programName() << " " << command->name << ": " << e.what() << "\n";
    }
    return lab::kExitBadInput;
}
