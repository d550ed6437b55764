/*
 * Starts the program under test with fork and execve, writes its standard input and collects its
 * standard output and error in one poll loop, then waits for it and reports its exit status and
 * peak resident memory. ProgramPath names the binary in the build directory, which RunProgram
 * starts when no other program is given.
 */
#include "cli/support/ProgramRun.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

extern char** environ;

std::filesystem::path ProgramPath()
{
    return std::filesystem::path(LANGQUE_BUILD_DIR) / "langque";
}

ProgramResult RunProgram(const ProgramRun& run)
{
    std::vector<std::string> environment;
    // Inherited entries are kept unless they are display variables or a name the run sets itself.
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        bool replaced = name == "DISPLAY" || name == "WAYLAND_DISPLAY";
        for (const std::string& own : run.environment)
            replaced = replaced || own.substr(0, own.find('=')) == name;
        if (!replaced)
            environment.push_back(text);
    }
    environment.insert(environment.end(), run.environment.begin(), run.environment.end());
    std::vector<std::string> arguments{(run.program.empty() ? ProgramPath() : run.program).string()};
    arguments.insert(arguments.end(), run.arguments.begin(), run.arguments.end());
    std::vector<char*> argv, envp;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    int in[2], out[2], err[2];
    // O_CLOEXEC keeps the parent's pipe ends out of the program after exec; the copies dup2 makes
    // carry no such flag, so the standard streams survive.
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0)
        return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(in[0], STDIN_FILENO);
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(err[1], STDERR_FILENO);
        // 126 marks a failed chdir and 127 a failed exec, apart from the program's own statuses.
        if (!run.directory.empty() && ::chdir(run.directory.c_str()) != 0)
            ::_exit(126);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    // A reader that stops early closes its end: writing on is no failure of the test.
    ::signal(SIGPIPE, SIG_IGN);

    ProgramResult result;
    std::size_t written = 0;
    int toChild = in[1];
    // With no input, standard input is closed at once, so the program reads end of file.
    if (run.input.empty()) {
        ::close(toChild);
        toChild = -1;
    }
    bool outOpen = true, errOpen = true;
    while (outOpen || errOpen) {
        // poll ignores a negative descriptor, which is how closed streams drop out of the loop.
        pollfd fds[3] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}, {toChild, POLLOUT, 0}};
        if (!outOpen)
            fds[0].fd = -1;
        if (!errOpen)
            fds[1].fd = -1;
        if (::poll(fds, 3, -1) < 0)
            break;
        char buffer[65536];
        for (int i = 0; i < 2; ++i) {
            if (fds[i].revents == 0)
                continue;
            const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
            // End of file or an error closes that stream; the loop ends once both are closed.
            if (got <= 0) {
                (i == 0 ? outOpen : errOpen) = false;
                continue;
            }
            (i == 0 ? result.out : result.err).append(buffer, static_cast<std::size_t>(got));
        }
        if (toChild >= 0 && fds[2].revents != 0) {
            // Writes at most 64 KiB per turn; an error or hangup without POLLOUT counts as a
            // failed write and closes standard input.
            const ssize_t put = (fds[2].revents & POLLOUT)
                ? ::write(toChild, run.input.data() + written, std::min<std::size_t>(65536, run.input.size() - written))
                : -1;
            if (put > 0)
                written += static_cast<std::size_t>(put);
            if (put <= 0 || written == run.input.size()) {
                ::close(toChild);
                toChild = -1;
            }
        }
    }
    if (toChild >= 0)
        ::close(toChild);
    ::close(out[0]);
    ::close(err[0]);
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    // A program ended by a signal reports 128 plus its number: SIGKILL gives 137.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // ru_maxrss is counted in kilobytes on Linux.
    result.peakKilobytes = usage.ru_maxrss;
    return result;
}
