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

struct BodyServer {
    pid_t pid = -1;
    int port = 0;
};

// Serves bodyBytes of filler at path and 200 bytes at "/small" from a child process on 127.0.0.1;
// returns once it listens (pid -1 when it could not start).
BodyServer startBodyServer(const std::string& path, std::size_t bodyBytes);
