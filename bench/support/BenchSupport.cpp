/*
 * Gives the benchmarks a steady clock, figures from /proc/self/status, a timed shell command, a
 * positional argument and a loopback HTTP server. BodyServer forks, and the child binds, writes
 * one byte to a pipe and serves with httplib until it is signalled. The parent blocks on that
 * pipe, so when the constructor returns, either the server accepts connections or pid_ stays -1.
 * The destructor sends SIGTERM and reaps the child.
 */
#include "BenchSupport.h"

#include <httplib.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace {

// Never returns: the child leaves through _exit, which skips atexit handlers and stdio flushing. A
// failed bind exits with status 1 without writing to the pipe.
[[noreturn]] void serve(const std::string& path, int port, std::size_t bodyBytes, int readyPipe)
{
    httplib::Server server;
    // Static, so the provider lambda can reach it without a capture. Each call writes at most the
    // buffer's 256 KiB; a 1 MiB body therefore takes at least four calls.
    static char chunk[256 * 1024];
    std::fill(std::begin(chunk), std::end(chunk), 'b');
    server.Get(path, [bodyBytes](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(bodyBytes, "application/octet-stream",
                                 [](size_t, size_t length, httplib::DataSink& sink) {
                                     return sink.write(chunk, std::min(length, sizeof chunk));
                                 });
    });
    server.Get("/small", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::string(200, 's'), "text/plain");
    });
    if (!server.bind_to_port("127.0.0.1", port))
        _exit(1);
    // Sent only after the bind succeeds and before listening, so a client that connects right
    // after the constructor returns is queued on the bound socket.
    const char ok = 1;
    (void)!write(readyPipe, &ok, 1);
    server.listen_after_bind();
    _exit(0);
}

} // namespace

double secondsSince(BenchClock::time_point start)
{
    return std::chrono::duration<double>(BenchClock::now() - start).count();
}

long long statusBytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const size_t length = std::char_traits<char>::length(field);
    while (std::getline(status, line)) {
        if (line.compare(0, length, field) == 0)
            return std::atoll(line.c_str() + length) * 1024;
    }
    return -1;
}

double timeCommand(const std::string& command)
{
    const BenchClock::time_point start = BenchClock::now();
    if (std::system(command.c_str()) != 0)
        std::fprintf(stderr, "command failed: %s\n", command.c_str());
    return secondsSince(start);
}

std::size_t benchArgument(int argc, char** argv, int index, std::size_t fallback)
{
    // A value that is not a number gives 0, not the fallback.
    return argc > index ? std::strtoul(argv[index], nullptr, 10) : fallback;
}

BodyServer::BodyServer(const std::string& path, std::size_t bodyBytes)
    : port_(20000 + static_cast<int>(getpid() % 20000))
{
    int ready[2];
    if (pipe(ready) != 0)
        return;
    const pid_t pid = fork();
    if (pid == 0)
        serve(path, port_, bodyBytes, ready[1]);
    // The parent's write end goes first, so that a child that could not bind ends the read.
    close(ready[1]);
    char ok = 0;
    // read returns 0 when the child exits without writing, because no write end is left open. A
    // negative pid means the fork failed and no read is attempted.
    const bool started = pid > 0 && read(ready[0], &ok, 1) == 1;
    close(ready[0]);
    if (!started) {
        std::fprintf(stderr, "server did not start on port %d\n", port_);
        // Reaps a child that could not bind, so no zombie is left.
        if (pid > 0)
            waitpid(pid, nullptr, 0);
        return;
    }
    pid_ = pid;
}

BodyServer::~BodyServer()
{
    if (pid_ <= 0)
        return;
    // pid_ is positive only when the server started, so only a running child is signalled and
    // waited for.
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
}

std::string BodyServer::address(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}
