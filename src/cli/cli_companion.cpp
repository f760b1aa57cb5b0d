/*
 * Finds the siftlab-lab executable beside this program and runs it as a child process, passing the
 * arguments through unchanged. companionPath derives the folder from the /proc/self/exe link.
 * runCompanion calls it, waits for the child, and turns the way the child ended into an exit code.
 */
#include "cli_companion.h"

#include "command.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace cli {

std::string companionPath()
{
    char self[PATH_MAX];
    // readlink does not terminate the buffer, so the string is built from the returned length.
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        throw UsageError { std::string("не удаётся узнать папку программы: ") + std::strerror(errno) };
    std::string path(self, std::size_t(length));
    // Everything up to and including the last slash is kept, so /opt/s/siftlab-cli becomes
    // /opt/s/siftlab-lab.
    path = path.substr(0, path.rfind('/') + 1) + "siftlab-lab";
    if (access(path.c_str(), X_OK) != 0)
        throw UsageError { "нет программы " + path
            + " (её ставят вместе с siftlab-cli; без неё команды journal и report недоступны)" };
    return path;
}

int runCompanion(const std::vector<std::string>& args)
{
    const std::string path = companionPath();
    // argv[0] names this program, so that the companion's messages begin with "siftlab-cli".
    std::string name = "siftlab-cli";
    // The pointers point into name and copies, which outlive posix_spawn. The copies are needed
    // because args is const.
    std::vector<char*> argv { name.data() };
    std::vector<std::string> copies(args);
    for (std::string& a : copies)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int error = posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv.data(), environ);
    if (error != 0)
        throw UsageError { "не удаётся запустить " + path + ": " + std::strerror(error) };
    int status = 0;
    // An interrupted wait is retried, so the child is always reaped.
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            throw UsageError { "ошибка ожидания " + path + ": " + std::strerror(errno) };
    // A child killed by signal 9 yields 137.
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return WEXITSTATUS(status);
}

} // namespace cli
