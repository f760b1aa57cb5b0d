#pragma once

// Starting processes for the journal tests: argument vectors, never a shell, so any file name passes.

#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace testproc {

/// Starts program with args; stdout and stderr go to the files given (when not empty).
inline pid_t spawn(const std::string& program, const std::vector<std::string>& args, const std::string& out = {},
    const std::string& err = {})
{
    std::vector<std::string> copies { program };
    copies.insert(copies.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : copies)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!out.empty())
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (!err.empty())
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

/// This test program again, e.g. as a writer process.
inline pid_t spawnSelf(const std::vector<std::string>& args)
{
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    return spawn(std::string(self, n > 0 ? std::size_t(n) : 0), args);
}

/// The exit status, or -1 when the process was killed or could not be started.
inline int waitExit(pid_t pid)
{
    if (pid < 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) < 0 || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

} // namespace testproc
