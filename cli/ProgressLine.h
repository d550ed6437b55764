#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

// The progress of a file being written, as one line on standard error that rewrites itself: the share
// of the text spoken, the time elapsed and the time it will still take. Shown only where standard error
// is a terminal; silent otherwise, so that scripts and logs get nothing of it.
class ProgressLine {
public:
    ProgressLine(std::FILE* stream, bool shown);

    // fraction: 0 to 1, negative when the text's length is not known; spokenBytes: the text done so far.
    void update(double fraction, std::uintmax_t spokenBytes);
    // Takes the line away.
    void clear();
    std::chrono::steady_clock::duration elapsed() const { return std::chrono::steady_clock::now() - start_; }

private:
    std::FILE* stream_;
    bool shown_;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point lastShown_{};
    bool drawn_ = false;
};

// The line's text (UTF-8) for a share of the text after a time; a negative fraction gives what has been
// done instead of the share and the estimate.
std::string ProgressText(double fraction, std::uintmax_t spokenBytes, std::chrono::steady_clock::duration elapsed);

// "m:ss", or "h:mm:ss" from an hour on.
std::string ClockText(std::chrono::steady_clock::duration duration);
