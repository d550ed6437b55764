#pragma once

#include <filesystem>
#include <string>
#include <vector>

// One run of the real program in its command-line face, as a shell would start it: arguments, bytes on
// standard input, and what came back. No display: DISPLAY and WAYLAND_DISPLAY are taken away.
struct ProgramResult {
    int status = -1; // the exit status, or 128 + the signal that ended it
    std::string out;
    std::string err;
    long peakKilobytes = 0; // the child's peak resident memory
};

struct ProgramRun {
    std::vector<std::string> arguments;
    std::string input;
    // "NAME=value" entries added to (or replacing in) the test's own environment.
    std::vector<std::string> environment;
    std::filesystem::path directory; // empty: the test's own
    std::filesystem::path program;   // empty: ProgramPath()
};

ProgramResult RunProgram(const ProgramRun& run);

// The program under test: build/langque.
std::filesystem::path ProgramPath();
