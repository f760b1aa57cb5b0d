// siftlab-cli report: runs siftlab-lab report, which draws the PDF with Qt, so that siftlab-cli
// itself links no Qt.

#include "command.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

const char kUsage[]
    = "usage: siftlab-cli report --sample NAME --operator NAME --out FILE.pdf [--picture FILE] [--dpi DPI]\n"
      "                          [--sieves LIST] [--analysis TEXT] [--parameters TEXT] RESULTS_OR_CSV\n"
      "\n"
      "Writes the analysis report (\"Протокол анализа\") as a one-page A4 PDF; 'siftlab-lab report --help'\n"
      "describes the page and the options. The work is done by siftlab-lab, installed beside siftlab-cli.\n";

// The folder of this executable, from /proc/self/exe (never a PATH search).
std::string ownFolder()
{
    std::string path(4096, '\0');
    const ssize_t size = readlink("/proc/self/exe", path.data(), path.size());
    if (size <= 0 || std::size_t(size) >= path.size())
        return {};
    path.resize(std::size_t(size));
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

int runReport(const std::vector<std::string>& args)
{
    const std::string folder = ownFolder();
    const std::string lab = folder + "siftlab-lab";
    struct stat info { };
    if (folder.empty() || stat(lab.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || access(lab.c_str(), X_OK) != 0)
        throw cli::UsageError { "не найдена программа siftlab-lab (" + lab
            + "): протокол составляет она; установите её рядом с siftlab-cli" };
    std::vector<std::string> arguments { lab, "report" };
    arguments.insert(arguments.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : arguments)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    const int error = posix_spawn(&child, lab.c_str(), nullptr, nullptr, argv.data(), environ);
    if (error != 0)
        throw cli::UsageError { "не удалось запустить " + lab + ": " + std::strerror(error) };
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR)
            throw cli::UsageError { "не удалось дождаться " + lab + ": " + std::strerror(errno) };
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    throw cli::UsageError { lab + " завершилась по сигналу " + std::to_string(WTERMSIG(status)) };
}

const cli::CommandRegistration registration({
    "report",
    "the analysis report (\"Протокол анализа\") as a one-page PDF (runs siftlab-lab)",
    kUsage,
    runReport,
});

} // namespace
