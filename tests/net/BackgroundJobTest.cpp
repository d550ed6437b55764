/*
 * Checks BackgroundJob from the window's side. The work runs on another thread, while its progress
 * reports and its end arrive as signals on the application's thread. Cancel cuts short the HTTP
 * requests the work has made, and tasks handed to the window run there or not at all. The tests
 * wait with QTest, which runs the event loop, so queued calls are delivered before each check.
 */
#include "net/BackgroundJob.h"
#include "net/ComHttpRequest.h"
#include "net/HttpRequest.h"
#include "support/RawHttpServer.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Progress and the end reach the window's thread: progress merged when it comes faster than the window
// takes it, the last report before the end, the end once.
TEST(BackgroundJob, ProgressAndTheEndArriveOnTheWindowsThread)
{
    std::thread::id workThread;
    BackgroundJob job([&](BackgroundJob::Context& context) {
        workThread = std::this_thread::get_id();
        // A thousand reports in a tight loop arrive far faster than the window's thread takes
        // them.
        for (std::uint64_t i = 1; i <= 1000; ++i)
            context.setProgress(i, 1000, 7);
    });
    std::vector<quint64> reports;
    int ends = 0;
    bool onWindowThread = true;
    QObject::connect(&job, &BackgroundJob::progressed, [&](quint64 processed, quint64 total, quint64 perSecond) {
        onWindowThread = onWindowThread && QThread::currentThread() == qApp->thread();
        EXPECT_EQ(total, 1000u);
        EXPECT_EQ(perSecond, 7u);
        reports.push_back(processed);
    });
    QObject::connect(&job, &BackgroundJob::finished, [&] {
        onWindowThread = onWindowThread && QThread::currentThread() == qApp->thread();
        ++ends;
    });
    job.start();
    // running is already true when start returns.
    EXPECT_TRUE(job.running());
    ASSERT_TRUE(QTest::qWaitFor([&] { return ends > 0; }, 5000));
    // The extra wait lets a second finished signal arrive if one were queued, so ends == 1 means
    // exactly one.
    QTest::qWait(20);
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(job.running());
    EXPECT_TRUE(onWindowThread);
    EXPECT_NE(workThread, std::this_thread::get_id());
    ASSERT_FALSE(reports.empty());
    // Fewer than 1000 reports shows that reports were merged, yet the last one must still be the
    // final 1000.
    EXPECT_LT(reports.size(), 1000u);
    EXPECT_EQ(reports.back(), 1000u);
}

// Cancelling ends the requests the work is waiting for, whichever operation makes them, though the work
// knows nothing of the job; the end is not reported.
TEST(BackgroundJob, CancelEndsTheRequestsOfTheWorkAndItsEndIsNotReported)
{
    std::atomic<bool> release{false};
    // The server holds each request for up to about ten seconds (1000 × 10 ms) unless release is
    // set, so only cancel can end the work within the 1.5 s limit below.
    RawHttpServer held([&](const RawRequest&) {
        for (int i = 0; i < 1000 && !release; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return RawHttpServer::response("late");
    });
    // Both request kinds run in turn, each with a fresh job.
    for (const bool viaRequestObject : {false, true}) {
        SCOPED_TRACE(viaRequestObject);
        std::atomic<bool> asked{false};
        std::string answer = "untouched";
        BackgroundJob job([&](BackgroundJob::Context&) {
            asked = true;
            if (viaRequestObject) {
                ComHttpRequest request;
                request.url = held.url("/");
                answer = SendComHttpRequest(request);
            } else {
                HttpRequest request;
                request.url = held.url("/");
                answer = SendHttpRequest(request);
            }
        });
        bool ended = false;
        QObject::connect(&job, &BackgroundJob::finished, [&] { ended = true; });
        job.start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return asked.load(); }, 2000));
        // This gives the request time to reach the server and be held before cancel is called.
        QTest::qWait(100);
        const auto cancelled = Clock::now();
        job.cancel();
        job.wait();
        EXPECT_LT(Clock::now() - cancelled, std::chrono::milliseconds(1500));
        // A cancelled request gives an empty answer, not the server's late body.
        EXPECT_EQ(answer, "");
        QTest::qWait(50);
        EXPECT_FALSE(ended);
        EXPECT_FALSE(job.running());
    }
    // Setting release lets the held handlers return once both rounds are done.
    release = true;
}

// What only the window may do runs there while the work waits; cancelled before it begins, it never runs.
TEST(BackgroundJob, TasksForTheWindowRunThereOrNotAtAll)
{
    std::thread::id taskThread;
    std::atomic<bool> result{false};
    BackgroundJob job([&](BackgroundJob::Context& context) {
        result = context.runOnWindowThread([&] { taskThread = std::this_thread::get_id(); });
    });
    bool ended = false;
    QObject::connect(&job, &BackgroundJob::finished, [&] { ended = true; });
    job.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended; }, 2000));
    EXPECT_TRUE(result);
    // The task ran on the test's own thread, the one running the event loop.
    EXPECT_EQ(taskThread, std::this_thread::get_id());

    std::atomic<bool> waiting{false};
    bool neverRun = true;
    BackgroundJob cancelled([&](BackgroundJob::Context& context) {
        waiting = true;
        result = context.runOnWindowThread([&] { neverRun = false; });
    });
    cancelled.start();
    // Sleeping instead of calling QTest::qWait keeps the event loop from running the queued task
    // before cancel.
    while (!waiting)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    cancelled.cancel();
    cancelled.wait();
    QTest::qWait(20); // the task's call arrives, and does nothing
    // runOnWindowThread returns false when the job was cancelled first.
    EXPECT_FALSE(result);
    EXPECT_TRUE(neverRun);
}

} // namespace
