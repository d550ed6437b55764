/*
 * Turns a DownloadProgress report into the update window's GBK label texts and bar position,
 * switching to a busy display when the total length is zero.
 */
#include "online/DownloadProgressDisplay.h"

#include "platform/TextCodec.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

std::string twoPlaces(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

} // namespace

DownloadProgressDisplay downloadProgressDisplay(const DownloadProgress& p)
{
    DownloadProgressDisplay display;
    // A report with no elapsed time counts as 10 ms, so the speed never divides by zero; 2048
    // bytes in 1000 ms gives 2048*1000/1024/1000 = 2.00KB/S.
    const double milliseconds = p.milliseconds > 0 ? static_cast<double>(p.milliseconds) : 10.0;
    display.speed =
        gbk("下载速度：") + twoPlaces(static_cast<double>(p.received) * 1000 / 1024 / milliseconds) + "KB/S";
    if (p.total == 0) {
        display.busy = true;
        display.percent = gbk("已完成：") + twoPlaces(static_cast<double>(p.written) / 1048576) + "MB";
        display.total = gbk("总大小：未知");
        return display;
    }
    const double fraction = std::min(1.0, static_cast<double>(p.written) / static_cast<double>(p.total));
    // The bar moves in hundredths of a percent: 1 byte of 3 gives 3333 and "33%", and bytes beyond
    // the announced total stop it at 10000.
    display.barPosition = static_cast<int>(std::min<std::uint64_t>(10000, p.written * 10000 / p.total));
    display.percent = gbk("已完成：") + std::to_string(static_cast<long long>(std::lround(fraction * 100))) + "%";
    display.total = gbk("总大小：") + twoPlaces(static_cast<double>(p.total) / 1048576) + "MB";
    return display;
}
