/*
 * Dispatches siftlab-cli sub-commands by the first argument. It keeps the registry that each
 * command file's static CommandRegistration fills before main runs. Before the command runs, main
 * answers --version and general help, shows a command's usage when --help comes before "--",
 * strips the shared --max-pixels option and installs temporary-file cleanup. Anything the command
 * throws is printed on stderr after "siftlab-cli NAME:", and the exit status is 2: UsageError,
 * bad_alloc, filesystem_error or any other std::exception.
 */
#include "command.h"

#include "base/atomic_file.h"
#include "imaging/picture.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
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
    // The list is a function-local static, so it is built on first use. Registrations made from
    // other files' static initialisers therefore work whatever order the files are initialised in.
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
    out << "Использование: siftlab-cli КОМАНДА [ПАРАМЕТРЫ] АРГУМЕНТЫ...\n"
           "               siftlab-cli КОМАНДА --help\n"
           "               siftlab-cli --version\n\nкоманды:\n";
    std::vector<cli::Command> list = cli::commands();
    // The list is sorted on a copy, because registration order follows static initialisation
    // order, which is unspecified across files.
    std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    for (const cli::Command& c : list)
        out << "  " << c.name << std::string(c.name.size() < 10 ? 10 - c.name.size() : 1, ' ') << c.summary << "\n";
    out << "\nпараметры всех команд:\n"
           "  --max-pixels N  отказываться от рисунков больше N пикселей (по умолчанию 600000000)\n"
           "  --              конец параметров: дальше идут только файлы\n";
}

/// Takes "--max-pixels N" (or "--max-pixels=N") out of args, before any "--", and sets the pixel cap
/// of the picture decoders.
void takeMaxPixels(std::vector<std::string>& args)
{
    // The scan stops at "--", so a file named "--max-pixels" after it is left alone.
    for (std::size_t i = 0; i < args.size() && args[i] != "--"; ++i) {
        const std::string& arg = args[i];
        // rfind(..., 0) only matches at position 0, so this is a prefix test for the "=" form.
        if (arg != "--max-pixels" && arg.rfind("--max-pixels=", 0) != 0)
            continue;
        std::string text;
        std::size_t taken = 1;
        if (arg == "--max-pixels") {
            if (i + 1 >= args.size())
                throw cli::UsageError { "--max-pixels: не указано значение" };
            text = args[i + 1];
            taken = 2;
        } else {
            text = arg.substr(std::strlen("--max-pixels="));
        }
        std::uint64_t value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        // from_chars on an unsigned type rejects signs, spaces and empty text. It also rejects
        // overflow (result_out_of_range) and trailing characters. Zero is refused on its own.
        if (error != std::errc() || end != text.data() + text.size() || value == 0)
            throw cli::UsageError { "--max-pixels: нужно целое положительное число точек, а не «" + text + "»" };
        sift::setMaxPicturePixels(value);
        // If the option is given more than once, each one is applied in turn, so the last value
        // stays in effect.
        args.erase(args.begin() + std::ptrdiff_t(i), args.begin() + std::ptrdiff_t(i + taken));
        // Steps back so the next loop pass re-examines the element that slid into position i. At i
        // = 0 the unsigned index wraps to its maximum, and ++i brings it back to 0.
        --i;
    }
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        printUsage(std::cerr);
        return cli::kExitBadInput;
    }
    // --version only counts when it is the sole argument.
    if (args[0] == "--version" && args.size() == 1) {
        std::cout << "siftlab-cli " << SIFTLAB_VERSION << "\n";
        return cli::kExitOk;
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
    // Options end at "--": a file may be named "--help" after it. A command without a usage text (one
    // carried out by siftlab-lab) prints its own.
    const auto end = std::find(rest.begin(), rest.end(), "--");
    // A command with an empty usage text gets "--help" in its own arguments and answers it itself.
    if (!it->usage.empty() && std::find(rest.begin(), end, "--help") != end) {
        std::cout << it->usage;
        return cli::kExitOk;
    }
    // A killed write leaves no temporary file behind.
    sift::installTemporaryFileCleanup();
    try {
        takeMaxPixels(rest);
        // The command receives its arguments without --max-pixels, but with any "--" still in
        // place.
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
                  << sift::systemReason(e.code().value()) << ".\n";
        return cli::kExitBadInput;
    } catch (const std::exception& e) {
        std::cerr << "siftlab-cli " << it->name << ": " << e.what() << "\n";
        return cli::kExitBadInput;
    }
}
