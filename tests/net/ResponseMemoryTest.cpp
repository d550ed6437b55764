// Memory of the request operations under answers that lie about their length or never end: what
// is held follows the bytes that arrived, and never passes the body limit.

#include "net/ComHttpRequest.h"
#include "net/HttpRequest.h"
#include "net/ResponseBody.h"
#include "support/LoopbackServer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>

using namespace std::chrono_literals;

namespace {

// Finds the line of /proc/self/status that begins with field and reads the kB count after it, with
// atoll skipping the spaces. For example, "VmRSS:   2048 kB" gives 2048 * 1024 = 2097152 bytes.
// The result is -1 when no such line exists.
long long statusBytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0)
            return std::atoll(line.c_str() + std::char_traits<char>::length(field)) * 1024;
    }
    return -1;
}

long long residentBytes()
{
    return statusBytes("VmRSS:");
}

// The peak resident size since the last resetPeak().
long long peakResidentBytes()
{
    return statusBytes("VmHWM:");
}

void resetPeak()
{
    // Writing to clear_refs restarts the high-water mark that peakResidentBytes later reads.
    std::ofstream("/proc/self/clear_refs") << "5";
}

constexpr long long MiB = 1024 * 1024;

// AddressSanitizer keeps freed memory in quarantine, so what the process holds is then no measure
// of what the operations hold; the limits are checked without it.
#ifdef __SANITIZE_ADDRESS__
constexpr bool residentSizeTellsUs = false;
#else
constexpr bool residentSizeTellsUs = true;
#endif

// A server whose answers announce a length, send a few bytes and then hold the connection until
// released; or send without end.
class HostileServer {
public:
    HostileServer()
    {
        // Static, so the handler lambdas can use the same 256 KiB of 'e' bytes without capturing
        // it.
        static const std::string chunk(256 * 1024, 'e');
        // /lie/N announces N bytes but sends only ten. The next call to the provider has offset 10
        // and blocks until releaseAll(); it then returns false, which ends the answer short of its
        // announced length.
        server_.server().Get(R"(/lie/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
            const size_t announced = std::stoull(req.matches[1]);
            res.set_content_provider(announced, "application/octet-stream",
                                     [this](size_t offset, size_t, httplib::DataSink& sink) {
                                         if (offset == 0)
                                             return sink.write("ten bytes!", 10);
                                         std::unique_lock lock(mutex_);
                                         released_.wait(lock, [this] { return release_; });
                                         return false;
                                     });
        });
        // A chunked answer with no length, whose provider writes another 256 KiB every time it is
        // called.
        server_.server().Get("/endless", [](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("application/octet-stream", [](size_t, httplib::DataSink& sink) {
                return sink.write(chunk.data(), chunk.size());
            });
        });
        // An honest announced length, filled at most 256 KiB per call.
        server_.server().Get(R"(/huge/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content_provider(std::stoull(req.matches[1]), "application/octet-stream",
                                     [](size_t, size_t length, httplib::DataSink& sink) {
                                         return sink.write(chunk.data(), std::min(length, chunk.size()));
                                     });
        });
        // Blocked /lie handlers each hold a worker thread, so a pool of 12 leaves room for the
        // four held answers and for any further requests.
        server_.server().new_task_queue = [] { return new httplib::ThreadPool(12); };
        if (!server_.start())
            ADD_FAILURE() << "the server did not start";
    }
    // Runs before server_ is destroyed, so handlers blocked in wait return before the server
    // stops.
    ~HostileServer() { releaseAll(); }

    std::string url(const std::string& path) const { return server_.url(path); }

    void releaseAll()
    {
        {
            std::lock_guard lock(mutex_);
            // The flag is set under the lock, and the wait checks it, so a release that comes
            // before a handler starts waiting is not lost.
            release_ = true;
        }
        released_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable released_;
    bool release_ = false;
    LoopbackServer server_;
};

using Operation = std::function<std::string(const std::string& url)>;

struct NamedOperation {
    const char* name;
    Operation send;
};

// The 60-second timeouts are far longer than the 1.5-second watch below, so no request can end by
// timing out while the held answers are being measured.
const NamedOperation operations[] = {
    {"SendHttpRequest",
     [](const std::string& url) {
         HttpRequest request;
         request.url = url;
         request.timeoutSeconds = 60;
         return SendHttpRequest(request);
     }},
    {"SendComHttpRequest",
     [](const std::string& url) {
         ComHttpRequest request;
         request.url = url;
         request.timeoutSeconds = 60;
         return SendComHttpRequest(request);
     }},
};

} // namespace

TEST(ResponseBody, HoldsUpToItsLimitAndNoMore)
{
    // A limit of 1000 bytes. announce(-1) is an unknown length and is accepted, an announced
    // length equal to the limit is accepted, and one byte over it is refused.
    ResponseBody body(1000);
    EXPECT_TRUE(body.announce(-1));
    EXPECT_TRUE(body.announce(1000));
    EXPECT_FALSE(body.announce(1001));
    const std::string part(600, 'x');
    EXPECT_TRUE(body.append(part.data(), part.size()));
    // 600 + 600 = 1200 would pass 1000, so this piece is refused whole.
    EXPECT_FALSE(body.append(part.data(), part.size()));
    EXPECT_EQ(body.size(), 600u); // a refused piece leaves nothing behind
    // 600 + 400 reaches the limit exactly, which is still accepted; a single byte more is not.
    EXPECT_TRUE(body.append(part.data(), 400));
    EXPECT_FALSE(body.append("y", 1));
    EXPECT_EQ(body.take(), std::string(1000, 'x'));
}

TEST(ResponseMemory, AnnouncedLengthsCommitOnlyWhatArrives)
{
    constexpr int atOnce = 4;
    struct Row {
        const char* name;
        long long announced;
    };
    // Below the limit the bytes are waited for; above it the answer cannot be held and fails at once.
    const Row rows[] = {{"200 MiB announced", 200 * MiB}, {"1 GiB announced", 1024 * MiB}};
    for (const NamedOperation& operation : operations) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(operation.name) + ", " + row.name);
            HostileServer server;
            const long long before = residentBytes();
            std::atomic<int> finished{0};
            std::atomic<int> nonEmpty{0};
            std::vector<std::thread> callers;
            const auto started = std::chrono::steady_clock::now();
            for (int i = 0; i < atOnce; ++i) {
                callers.emplace_back([&] {
                    if (!operation.send(server.url("/lie/" + std::to_string(row.announced))).empty())
                        ++nonEmpty;
                    ++finished;
                });
            }
            long long highest = before;
            // Samples the resident size every 20 ms for 1.5 s while four answers are held, keeping
            // the highest value seen.
            while (std::chrono::steady_clock::now() - started < 1500ms) {
                highest = std::max(highest, residentBytes());
                std::this_thread::sleep_for(20ms);
            }
            // An announced length the body can never hold must fail at once, while one under the
            // limit must still be waiting when the watch ends.
            if (row.announced > static_cast<long long>(responseBodyLimit))
                EXPECT_EQ(finished.load(), atOnce) << "an answer that can never be held was waited for";
            else
                EXPECT_EQ(finished.load(), 0) << "the held answers ended early";
            server.releaseAll();
            for (std::thread& caller : callers)
                caller.join();
            // Once released, each answer has delivered ten bytes of its announced length, and
            // every call must still return an empty string.
            EXPECT_EQ(nonEmpty.load(), 0); // a body cut short is a failure
            if (residentSizeTellsUs) {
                // Four answers announcing 200 MiB each add up to 800 MiB, so growth under 100 MiB
                // shows that memory follows the bytes that arrived, not the announced length.
                EXPECT_LT(highest - before, 100 * MiB) << "resident growth while " << atOnce << " answers were held";
            }
        }
    }
}

TEST(ResponseMemory, BodiesBeyondTheLimitFailAsATimeOutDoes)
{
    HostileServer server;
    const struct {
        const char* name;
        std::string path;
    } rows[] = {
        {"endless body", "/endless"},
        {"huge body with its length", "/huge/" + std::to_string(300 * MiB)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        {
            // Resetting the peak before each operation means the peak covers only that operation's
            // request.
            resetPeak();
            const long long before = residentBytes();
            std::string headers = "untouched";
            HttpRequest request;
            request.url = server.url(row.path);
            request.timeoutSeconds = 60;
            request.headersOut = &headers;
            EXPECT_EQ(SendHttpRequest(request), "");
            // SendHttpRequest leaves headersOut unwritten when the body is over the limit, whereas
            // SendComHttpRequest below empties both headersOut and location.
            EXPECT_EQ(headers, "untouched");
            if (residentSizeTellsUs) {
                // The peak may pass the body limit by no more than 64 MiB of slack, whether or not
                // the length was announced.
                EXPECT_LT(peakResidentBytes() - before, static_cast<long long>(responseBodyLimit) + 64 * MiB);
            }
        }
        {
            resetPeak();
            const long long before = residentBytes();
            std::string headers = "untouched";
            std::string location = "untouched";
            ComHttpRequest request;
            request.url = server.url(row.path);
            request.headersOut = &headers;
            request.location = &location;
            EXPECT_EQ(SendComHttpRequest(request), "");
            EXPECT_EQ(headers, "");
            EXPECT_EQ(location, "");
            if (residentSizeTellsUs) {
                EXPECT_LT(peakResidentBytes() - before, static_cast<long long>(responseBodyLimit) + 64 * MiB);
            }
        }
    }
}
