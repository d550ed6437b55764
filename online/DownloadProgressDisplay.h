#pragma once

#include "online/PackageDownload.h"

#include <string>

// What the update window shows for a progress report: the three labels (GBK) and the bar.
struct DownloadProgressDisplay {
    std::string speed;   // "下载速度：" + KB/S to 2 places + "KB/S"
    std::string percent; // "已完成：" + whole percent + "%"
    std::string total;   // "总大小：" + MB to 2 places + "MB"
    int barPosition = 0; // 0 to 10000
    bool busy = false;   // no length known: the bar runs as a busy indicator
};

// With no length known, the bar is busy, the percentage is replaced by the megabytes received and the size
// is "未知". A server sending more than it announced never takes the bar past its end.
DownloadProgressDisplay downloadProgressDisplay(const DownloadProgress& progress);
