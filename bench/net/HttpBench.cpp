// Throughput and memory of SendHttpRequest against the curl command line, both fetching from the
// same loopback server in the same run. The server runs in a child process so that the figures
// of this process are the client's alone.
//   http_bench [body megabytes, default 200] [small requests, default 1000]

#include "net/HttpRequest.h"

#include "support/BenchSupport.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    const size_t megabytes = benchArgument(argc, argv, 1, 200);
    const size_t bodyBytes = megabytes * 1000 * 1000;
    const BodyServer server("/big", bodyBytes);
    if (!server.listening())
        return 1;
    const HttpEngine engine;

    // Large body: ten rounds each, interleaved, so that both meet the same load; the best and the
    // median of each are compared (on a shared machine the median is the steadier figure).
    const long long residentBefore = statusBytes("VmRSS:");
    std::vector<double> engineTimes;
    std::vector<double> curlTimes;
    bool intact = true;
    for (int round = 0; round < 10; ++round) {
        HttpRequest request;
        request.url = server.address("/big");
        request.timeoutSeconds = 600;
        const BenchClock::time_point start = BenchClock::now();
        const std::string body = engine.send(request);
        engineTimes.push_back(secondsSince(start));
        intact = intact && body.size() == bodyBytes;
        curlTimes.push_back(timeCommand("curl -s -o /dev/null " + server.address("/big")));
    }
    std::sort(engineTimes.begin(), engineTimes.end());
    std::sort(curlTimes.begin(), curlTimes.end());
    const double engineBest = engineTimes.front();
    const double curlBest = curlTimes.front();
    const double engineMedian = (engineTimes[4] + engineTimes[5]) / 2;
    const double curlMedian = (curlTimes[4] + curlTimes[5]) / 2;
    const long long peak = statusBytes("VmHWM:");
    const double mb = static_cast<double>(bodyBytes) / 1e6;
    std::printf(
        "body %zu MB: SendHttpRequest %.3f s (%.0f MB/s), curl command line %.3f s (%.0f MB/s), "
        "ratio %.2f%s\n",
        megabytes, engineBest, mb / engineBest, curlBest, mb / curlBest, engineBest / curlBest,
        intact ? "" : " [BODY INCOMPLETE]");
    std::printf("  medians: SendHttpRequest %.3f s, curl command line %.3f s, ratio %.2f\n", engineMedian, curlMedian,
                engineMedian / curlMedian);
    std::printf("peak resident %.1f MB = %.2f x body (before the fetches %.1f MB; growth %.2f x body)\n",
                static_cast<double>(peak) / 1e6, static_cast<double>(peak) / static_cast<double>(bodyBytes),
                static_cast<double>(residentBefore) / 1e6,
                static_cast<double>(peak - residentBefore) / static_cast<double>(bodyBytes));

    // Small requests in a row.
    const int smallCount = static_cast<int>(benchArgument(argc, argv, 2, 1000));
    HttpRequest small;
    small.url = server.address("/small");
    const BenchClock::time_point start = BenchClock::now();
    int failed = 0;
    for (int i = 0; i < smallCount; ++i)
        failed += engine.send(small).size() == 200 ? 0 : 1;
    const double engineSmall = secondsSince(start);
    const double curlProcesses = timeCommand("for i in $(seq " + std::to_string(smallCount)
                                             + "); do curl -s -o /dev/null " + server.address("/small") + "; done");
    const double curlOneProcess =
        timeCommand("curl -s '" + server.address("/small") + "?i=[1-" + std::to_string(smallCount) + "]' > /dev/null");
    std::printf(
        "%d small requests: SendHttpRequest %.0f/s%s, curl one process per request %.0f/s, "
        "curl one process reusing its connection %.0f/s\n",
        smallCount, smallCount / engineSmall, failed ? " [FAILURES]" : "", smallCount / curlProcesses,
        smallCount / curlOneProcess);
    return 0;
}
