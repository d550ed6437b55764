// Speed and memory of DownloadFile against the curl command line, both writing the same package from
// the same loopback server to a file in the same run. The server runs in a child process so that the
// memory figures are the client's alone.
//   download_bench [package megabytes, default 200] [rounds, default 3]

#include "online/PackageDownload.h"

#include "support/BenchSupport.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

int main(int argc, char** argv)
{
    const size_t megabytes = benchArgument(argc, argv, 1, 200);
    const int rounds = static_cast<int>(benchArgument(argc, argv, 2, 3));
    const size_t bodyBytes = megabytes * 1000 * 1000;
    const BodyServer server("/langque.rar", bodyBytes);
    if (!server.listening())
        return 1;
    const std::string address = server.address("/langque.rar");
    const std::filesystem::path dir = std::filesystem::temp_directory_path();
    const std::filesystem::path ours = dir / ("download-bench-" + std::to_string(getpid()) + ".tmp");
    const std::filesystem::path theirs = dir / ("download-bench-curl-" + std::to_string(getpid()) + ".tmp");

    // The window's handler keeps the latest report; the bench does the same work per block.
    std::atomic<std::uint64_t> latest{0};
    const PackageDownload::ProgressHandler progress = [&latest](const DownloadProgress& p) { latest = p.written; };

    const long long residentBefore = statusBytes("VmRSS:");
    const long long peakBefore = statusBytes("VmHWM:");
    double oursBest = 1e9;
    double curlBest = 1e9;
    bool intact = true;
    for (int round = 0; round < rounds; ++round) {
        // Alternate which goes first, so that neither always meets a cold or a warm page cache.
        for (int turn = 0; turn < 2; ++turn) {
            if ((turn + round) % 2 == 0) {
                const BenchClock::time_point start = BenchClock::now();
                const int result = DownloadFile(address, ours, progress, "http://share/s/1");
                oursBest = std::min(oursBest, secondsSince(start));
                intact = intact && result == 0 && std::filesystem::file_size(ours) == bodyBytes;
            } else {
                curlBest = std::min(curlBest, timeCommand("curl -s -o " + theirs.string() + " " + address));
            }
        }
        std::filesystem::remove(ours);
        std::filesystem::remove(theirs);
    }
    const long long peakAfter = statusBytes("VmHWM:");
    const double mb = static_cast<double>(bodyBytes) / 1e6;
    std::printf(
        "package %zu MB to a file, best of %d: DownloadFile %.3f s (%.0f MB/s), curl command line %.3f s "
        "(%.0f MB/s), ratio %.2f%s\n",
        megabytes, rounds, oursBest, mb / oursBest, curlBest, mb / curlBest, oursBest / curlBest,
        intact ? "" : " [PACKAGE INCOMPLETE]");
    std::printf("resident before %.1f MB; peak before the downloads %.1f MB, after %.1f MB (growth %.2f MB)\n",
                static_cast<double>(residentBefore) / 1e6, static_cast<double>(peakBefore) / 1e6,
                static_cast<double>(peakAfter) / 1e6, static_cast<double>(peakAfter - peakBefore) / 1e6);
    return 0;
}
