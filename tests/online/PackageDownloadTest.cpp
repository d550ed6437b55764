/*
 * Drives PackageDownload against a loopback HTTP server whose routes each give one kind of answer:
 * a plain body, a chunked body without a length, a body cut off after a third, a slow trickle, a
 * gzip-encoded body, a redirect and a held connection. The Download fixture registers every route
 * in SetUp before starting the server. Its download helper runs one job to completion and collects
 * every progress report. The tests then check the written file, the request headers captured by
 * the /pkg.rar handler, the report sequence, the error codes with their texts, cancellation from
 * another thread, and how downloadProgressDisplay turns a report into texts and a bar position.
 */
#include "online/PackageDownload.h"
#include "net/CookieStore.h"
#include "online/DownloadProgressDisplay.h"
#include "platform/TextCodec.h"
#include "support/HeldDownload.h"
#include "support/LoopbackServer.h"
#include "support/TempDir.h"
#include "support/TestCertificates.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include <zlib.h>

namespace {

// Builds a byte pattern that varies with position, so a block written at the wrong offset or
// dropped changes the file. Byte i is (i*131 + i/7) & 0xFF; for example, i = 7 gives 917 + 1 =
// 918, which masks to 150.
std::string bytesOf(size_t size)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 131 + i / 7) & 0xFF);
    return bytes;
}

// Compresses in a single deflate call into a gzip container. A window-bits value of 16 + MAX_WBITS
// asks zlib for a gzip header and trailer instead of a zlib wrapper, and deflateBound sizes the
// buffer for the worst case so Z_FINISH can complete in one pass. The buffer is then cut to
// total_out.
std::string gzipped(const std::string& bytes)
{
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&stream, static_cast<uLong>(bytes.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// Each handler captures this and reads body when a request arrives, so a test may replace body
// before calling download and the server sends the new bytes.
class Download : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The headers are copied under the mutex because this handler runs on the server's thread
        // while the test reads them on its own.
        host.server().Get("/pkg.rar", [this](const httplib::Request& req, httplib::Response& res) {
            {
                const std::lock_guard lock(mutex);
                headers = req.headers;
            }
            res.set_content(body, "application/octet-stream");
        });
        // A chunked answer carries no Content-Length, so the client cannot know the total. Each
        // call sends at most 7000 bytes from offset, so the 307217-byte body goes out in 44
        // pieces, the last of 6217 bytes, and done() ends the stream once offset reaches the end.
        host.server().Get("/chunked.rar", [this](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider(
                "application/octet-stream", [this](size_t offset, httplib::DataSink& sink) {
                    if (offset >= body.size()) {
                        sink.done();
                        return true;
                    }
                    return sink.write(body.data() + offset, std::min<size_t>(7000, body.size() - offset));
                });
        });
        host.server().Get("/broken.rar", [this](const httplib::Request&, httplib::Response& res) {
            // Announces the whole body, sends a third of it and hangs up.
            res.set_content_provider(body.size(), "application/octet-stream",
                                     [this](size_t offset, size_t, httplib::DataSink& sink) {
                                         // With the default body, the first call writes size / 3 =
                                         // 102405 bytes from offset 0. The next call starts at
                                         // 102405, and returning false aborts the response, so the
                                         // client gets less than the announced length.
                                         if (offset >= body.size() / 3)
                                             return false;
                                         return sink.write(body.data() + offset, body.size() / 3);
                                     });
        });
        host.server().Get("/slow.rar", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(
                body.size(), "application/octet-stream", [this](size_t offset, size_t, httplib::DataSink& sink) {
                    // Each call sleeps 50 ms and sends at most 1000 bytes, so the whole default
                    // body would take 308 calls, over 15 seconds, leaving the cancel test ample
                    // time to interrupt it.
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                    return sink.write(body.data() + offset, std::min<size_t>(1000, body.size() - offset));
                });
        });
        host.server().Get("/gzip.rar", [this](const httplib::Request&, httplib::Response& res) {
            // The announced length here is that of the compressed bytes, not of the file the
            // client writes after decoding.
            res.set_header("Content-Encoding", "gzip");
            res.set_content(gzipped(body), "application/octet-stream");
        });
        // Redirects to /pkg.rar, so the headers a test reads were captured on the request that
        // followed the redirect.
        host.server().Get("/moved.rar",
                          [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/pkg.rar"); });
        // ASSERT in SetUp stops the test if the server cannot start, before any download is tried.
        ASSERT_TRUE(host.start());
    }

    // Holds one job's outcome: the final error and every progress report, in the order the handler
    // received them.
    struct Run {
        DownloadError error;
        std::vector<DownloadProgress> reports;
    };
    // The default referer keeps a '#' fragment, which the first test expects to reach the server
    // unchanged.
    Run download(const std::string& path, const std::filesystem::path& target,
                 const std::string& referer = "http://share/s/1#pw")
    {
        PackageDownload job(host.url(path), referer, target);
        Run run;
        // The handler captures run by reference; this holds because job.run() returns before run
        // leaves this function.
        job.setProgressHandler([&run](const DownloadProgress& p) { run.reports.push_back(p); });
        run.error = job.run();
        return run;
    }

    // 300 KiB plus 17 bytes is not a multiple of the 10240-byte step: 30 full steps cover 307200
    // bytes, leaving 17 for a partial last one.
    std::string body = bytesOf(300 * 1024 + 17);
    LoopbackServer host;
    // Registers /held.rar on the same server during construction, before SetUp starts it; the last
    // cancel test uses arrived() and dropped() to see the request come in and the connection go
    // away.
    HeldDownload held{host.server(), "/held.rar"};
    TempDir dir;
    std::mutex mutex;
    httplib::Headers headers;
};

TEST_F(Download, StreamsTheBodyInBlocksWithTheRequestHeaders)
{
    // The cookie is stored for the loopback host so the Cookie header can be checked, and the
    // process-wide store is cleared afterwards.
    ProcessCookieStore::instance().setCookie("http://127.0.0.1/", "share", "abc; path=/");
    const Run run = download("/moved.rar", dir.file("gx.tmp"));
    ASSERT_EQ(run.error, DownloadError::None);
    EXPECT_EQ(TempDir::read(dir.file("gx.tmp")), body);

    const auto header = [this](const char* name) {
        const std::lock_guard lock(mutex);
        const auto found = headers.find(name);
        return found == headers.end() ? std::string("<none>") : found->second;
    };
    EXPECT_EQ(header("Accept"), "text/html, application/xhtml+xml, */*");
    EXPECT_EQ(header("Accept-Language"), "zh-CN");
    EXPECT_EQ(header("Accept-Encoding"), "gzip, deflate");
    EXPECT_EQ(header("User-Agent"), "Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0)");
    EXPECT_EQ(header("Connection"), "Keep-Alive");
    EXPECT_EQ(header("Referer"), "http://share/s/1#pw");
    EXPECT_EQ(header("Pragma"), "no-cache");
    EXPECT_EQ(header("Cookie"), "share=abc"); // the resolvers' cookies go along
    ProcessCookieStore::instance().clear();

    ASSERT_FALSE(run.reports.empty());
    // Reports must climb strictly, each step at most 10240 bytes, with received equal to written
    // because nothing is decoded. For the 307217-byte body that means at least 31 reports, and the
    // last must reach the full size.
    std::uint64_t previous = 0;
    for (const DownloadProgress& p : run.reports) {
        EXPECT_EQ(p.total, body.size());
        EXPECT_GT(p.written, previous);
        EXPECT_LE(p.written - previous, 10240u);
        EXPECT_EQ(p.received, p.written);
        EXPECT_GT(p.milliseconds, 0u);
        previous = p.written;
    }
    EXPECT_EQ(run.reports.back().written, body.size());
}

TEST_F(Download, WithoutContentLengthTheWholeBodyArrives)
{
    const Run run = download("/chunked.rar", dir.file("gx.tmp"));
    ASSERT_EQ(run.error, DownloadError::None);
    EXPECT_EQ(TempDir::read(dir.file("gx.tmp")), body);
    ASSERT_FALSE(run.reports.empty());
    // A total of 0 marks an unknown length. The display then reports busy and shows only the
    // amount done: 307217 bytes is 0.29 MB.
    EXPECT_EQ(run.reports.back().total, 0u);
    const DownloadProgressDisplay display = downloadProgressDisplay(run.reports.back());
    EXPECT_TRUE(display.busy);
    EXPECT_EQ(utf8(display.total), "总大小：未知");
    EXPECT_EQ(utf8(display.percent), "已完成：0.29MB");
}

// A compressed answer announces the compressed length: the file it becomes is larger, so its total is
// not known and the display says so, instead of 100 % at once.
TEST_F(Download, ACompressedAnswerHasNoKnownTotal)
{
    // 600 KiB of one letter compresses to a small fraction of its size, so the announced
    // compressed length is far below the written size; the 1000 trailing pattern bytes make the
    // content check cover varied data too.
    body = std::string(600 * 1024, 'z') + bytesOf(1000);
    const Run run = download("/gzip.rar", dir.file("gx.tmp"));
    ASSERT_EQ(run.error, DownloadError::None);
    EXPECT_EQ(TempDir::read(dir.file("gx.tmp")), body);
    ASSERT_FALSE(run.reports.empty());
    for (const DownloadProgress& p : run.reports)
        EXPECT_EQ(p.total, 0u);
    // The first report is used because the total must be unknown from the start, not only at the
    // end.
    const DownloadProgressDisplay display = downloadProgressDisplay(run.reports.front());
    EXPECT_TRUE(display.busy);
    EXPECT_EQ(utf8(display.total), "总大小：未知");
}

// The download file is made anew: a link planted at gx.tmp is replaced, and what it named is untouched.
TEST_F(Download, ALinkPlantedAtTheTargetIsNotFollowed)
{
    TempDir elsewhere;
    TempDir::write(elsewhere.file("victim"), "someone's file");
    std::filesystem::create_symlink(elsewhere.file("victim"), dir.file("gx.tmp"));
    std::filesystem::create_symlink(elsewhere.file("never-made"), dir.file("dangling.tmp"));
    // Both a link to an existing file and a dangling link are tried; either way the download must
    // leave a regular file with the body at that name.
    for (const char* name : {"gx.tmp", "dangling.tmp"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(download("/pkg.rar", dir.file(name)).error, DownloadError::None);
        EXPECT_FALSE(std::filesystem::is_symlink(dir.file(name)));
        EXPECT_EQ(TempDir::read(dir.file(name)), body);
    }
    // The victim keeps its text and the dangling target is never created, which shows the links
    // were replaced rather than written through.
    EXPECT_EQ(TempDir::read(elsewhere.file("victim")), "someone's file");
    EXPECT_FALSE(std::filesystem::exists(elsewhere.file("never-made")));
}

TEST_F(Download, FailuresAndTheirMessages)
{
    // A regular file where a directory is expected makes plain-file/gx.tmp impossible to create.
    TempDir::write(dir.file("plain-file"), "x");
    // Starting and then stopping a server yields a loopback address that nothing listens on.
    LoopbackServer closed;
    closed.start();
    const std::string deadAddress = closed.url("/pkg.rar");
    closed.server().stop();

    struct Row {
        const char* name;
        std::string path;
        std::filesystem::path target;
        DownloadError error;
        const char* message;
    };
    // The rows pin the mapping: a body shorter than announced gives Read, a target whose parent is
    // a file gives LocalFile, and a 404 from the server gives OpenUrl.
    const Row rows[] = {
        {"server hangs up mid-body", "/broken.rar", dir.file("gx.tmp"), DownloadError::Read, "读文件出错!"},
        {"unwritable run directory", "/pkg.rar", dir.file("plain-file") / "gx.tmp", DownloadError::LocalFile,
         "不能打开本地的文件!"},
        {"missing file", "/nothing.rar", dir.file("gx2.tmp"), DownloadError::OpenUrl, "不能打开该URL!"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Run run = download(row.path, row.target);
        EXPECT_EQ(run.error, row.error);
        EXPECT_EQ(utf8(downloadErrorText(run.error)), row.message);
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("gx2.tmp"))); // an error answer writes nothing

    PackageDownload unreachable(deadAddress, "", dir.file("gx3.tmp"));
    // A refused connection is reported as OpenUrl rather than Connection, so the Connection text
    // is checked straight from the enum.
    EXPECT_EQ(unreachable.run(), DownloadError::OpenUrl);
    EXPECT_EQ(utf8(downloadErrorText(DownloadError::Connection)), "Internet连接错误!");
    // DownloadFile is expected to return 0 for a good download into a fresh file with an empty
    // third argument.
    EXPECT_EQ(DownloadFile(host.url("/pkg.rar"), dir.file("plain.tmp"), {}), 0);
}

TEST_F(Download, CancelEndsTheTransferPromptly)
{
    PackageDownload job(host.url("/slow.rar"), "", dir.file("gx.tmp"));
    std::atomic<int> reports{0};
    job.setProgressHandler([&](const DownloadProgress&) { ++reports; });
    std::thread worker([&] { EXPECT_EQ(job.run(), DownloadError::Cancelled); });
    // Waiting for two reports ensures the transfer is under way before cancel() is called from
    // this thread while run() blocks on the worker.
    while (reports < 2)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const auto start = std::chrono::steady_clock::now();
    job.cancel();
    worker.join();
    // Three seconds is far below the 15 seconds or more the slow route needs for the whole body,
    // so meeting this bound shows cancel interrupted the transfer.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}

TEST_F(Download, CancelEndsASilentTransferAtOnceAndDropsTheConnection)
{
    PackageDownload job(host.url("/held.rar"), "", dir.file("gx.tmp"));
    std::thread worker([&] { EXPECT_EQ(job.run(), DownloadError::Cancelled); });
    // Waits until the server has seen the request; no progress report is relied on for this route.
    while (!held.arrived())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Long enough for the transfer to settle into waiting for the body.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto start = std::chrono::steady_clock::now();
    job.cancel();
    worker.join();
    // The 300 ms bound means cancel must not wait for data or for any timeout longer than that.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
    // Polls up to 200 times at 10 ms, about 2 seconds, for the server side to notice that the
    // connection was closed.
    for (int i = 0; i < 200 && !held.dropped(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(held.dropped()) << "the server still holds the connection";
}

TEST(DownloadProgressDisplay, TextsForKnownValues)
{
    struct Row {
        DownloadProgress progress;
        const char* speed;
        const char* percent;
        const char* total;
        int bar;
    };
    // In each row the second and fourth numbers are byte counts and the third is milliseconds, as
    // the speeds show: 524288 bytes in 1000 ms is 524288 / 1024 = 512.00 KB/S. The bar runs from 0
    // to 10000: 10240 of 3000000 bytes gives 34 while the text shows 0 %, and 199 of 200 gives
    // 9950 but 100 %. 3000000 bytes shows as 2.86 MB, and 100 bytes over 10 ms is 9.77 KB/S.
    const Row rows[] = {
        {{1048576, 524288, 1000, 524288}, "下载速度：512.00KB/S", "已完成：50%", "总大小：1.00MB", 5000},
        {{3000000, 10240, 10, 10240}, "下载速度：1000.00KB/S", "已完成：0%", "总大小：2.86MB", 34},
        {{200, 199, 3, 199}, "下载速度：64.78KB/S", "已完成：100%", "总大小：0.00MB", 9950},
        {{1000, 5000, 7, 5000}, "下载速度：697.54KB/S", "已完成：100%", "总大小：0.00MB", 10000}, // more than announced
        {{1000, 100, 0, 100}, "下载速度：9.77KB/S", "已完成：10%", "总大小：0.00MB", 1000},       // no time yet: 10 ms
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.percent);
        const DownloadProgressDisplay display = downloadProgressDisplay(row.progress);
        EXPECT_EQ(utf8(display.speed), row.speed);
        EXPECT_EQ(utf8(display.percent), row.percent);
        EXPECT_EQ(utf8(display.total), row.total);
        EXPECT_EQ(display.barPosition, row.bar);
        // busy stays false in every row because each total is known.
        EXPECT_FALSE(display.busy);
    }
}

} // namespace
