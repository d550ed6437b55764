#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <string>

// What the network benchmarks share: a clock, the process's memory figures, the curl command line
// timed, and a loopback server in a child process, so that the figures of the benchmark process are
// the client's alone.

using BenchClock = std::chrono::steady_clock;

double secondsSince(BenchClock::time_point start);

// A figure of /proc/self/status in bytes ("VmHWM:" the peak resident memory, "VmRSS:" the current), -1 if absent.
long long statusBytes(const char* field);

// Wall time of a shell command; a failure is reported on standard error.
double timeCommand(const std::string& command);

// The benchmark's positional argument at index as a whole number, or fallback when it is absent.
std::size_t benchArgument(int argc, char** argv, int index, std::size_t fallback);

// Serves bodyBytes of filler at path and 200 bytes at "/small" from a child process on 127.0.0.1;
// the constructor returns once it listens, the destructor stops it.
class BodyServer {
public:
    BodyServer(const std::string& path, std::size_t bodyBytes);
    ~BodyServer();
    BodyServer(const BodyServer&) = delete;
    BodyServer& operator=(const BodyServer&) = delete;

    bool listening() const { return pid_ > 0; }
    // "http://127.0.0.1:PORT" followed by path.
    std::string address(const std::string& path) const;

private:
    pid_t pid_ = -1;
    int port_ = 0;
};
