/*
 * Builds and draws the progress line: ProgressText turns a share, the bytes done and the elapsed
 * time into text, ClockText formats its times, and ProgressLine redraws it in place on its stream
 * at most every 200 ms, with clear erasing it before other output.
 */
#include "cli/ProgressLine.h"

#include <algorithm>
#include <cmath>

namespace {

// The line is drawn at most this often.
constexpr std::chrono::milliseconds kRedraw{200};

} // namespace

std::string ClockText(std::chrono::steady_clock::duration duration)
{
    // Negative durations count as zero; 3725 s splits into 1, 2 and 5 and prints "1:02:05", while
    // 125 s prints "2:05".
    const auto total = std::max<long long>(0, std::chrono::duration_cast<std::chrono::seconds>(duration).count());
    const long long hours = total / 3600, minutes = total / 60 % 60, seconds = total % 60;
    char text[32];
    if (hours > 0)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", hours, minutes, seconds);
    else
        std::snprintf(text, sizeof text, "%lld:%02lld", minutes, seconds);
    return text;
}

std::string ProgressText(double fraction, std::uintmax_t spokenBytes, std::chrono::steady_clock::duration elapsed)
{
    const std::string used = "已用 " + ClockText(elapsed);
    if (fraction < 0)
        return "已合成 " + std::to_string(spokenBytes / 1024) + " KB 文本  " + used;
    fraction = std::clamp(fraction, 0.0, 1.0);
    // Flooring keeps 99.9% at 99, so 100 shows only once the fraction reaches 1.
    const int percent = static_cast<int>(std::floor(fraction * 100));
    std::string remaining = "剩余约 …";
    // An estimate from the first moments says little.
    if (fraction >= 0.01 && elapsed >= std::chrono::seconds(1)) {
        // Remaining time is elapsed × (1 − f) / f; 30 s at 0.25 gives 90 s, shown as "1:30".
        const auto left =
            std::chrono::duration_cast<std::chrono::steady_clock::duration>(elapsed * ((1 - fraction) / fraction));
        remaining = "剩余约 " + ClockText(left);
    }
    return std::to_string(percent) + "%  " + used + "  " + remaining;
}

ProgressLine::ProgressLine(std::FILE* stream, bool shown)
    : stream_(stream), shown_(shown), start_(std::chrono::steady_clock::now())
{
}

void ProgressLine::update(double fraction, std::uintmax_t spokenBytes)
{
    if (!shown_)
        return;
    const auto now = std::chrono::steady_clock::now();
    // The first update always draws because drawn_ starts false; later calls within the redraw
    // interval are dropped.
    if (drawn_ && now - lastShown_ < kRedraw)
        return;
    lastShown_ = now;
    drawn_ = true;
    // Back to the line's start, the line, and whatever an earlier, longer line left erased.
    std::fprintf(stream_, "\r%s\033[K", ProgressText(fraction, spokenBytes, now - start_).c_str());
    std::fflush(stream_);
}

void ProgressLine::clear()
{
    if (!shown_ || !drawn_)
        return;
    std::fprintf(stream_, "\r\033[K");
    std::fflush(stream_);
    // With drawn_ reset, the next update draws at once instead of waiting out the interval.
    drawn_ = false;
}
