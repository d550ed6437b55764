#include "net/BackgroundJob.h"

#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

using Clock = std::chrono::steady_clock;

// Work that runs until its switch is thrown or the time is up, then returns its name.
ResultJob<int>::Work slowWork(int name, std::chrono::milliseconds duration)
{
    return [name, duration](const std::shared_ptr<const CancelSwitch>& cancel) {
        const auto end = Clock::now() + duration;
        while (!cancel->cancelled() && Clock::now() < end)
            std::this_thread::sleep_for(2ms);
        return name;
    };
}

} // namespace

TEST(ResultJobTest, TheOneResultArrivesOnTheJobsThreadAfterStartHasReturned)
{
    ResultJob<int> job;
    std::vector<int> results;
    QThread* deliveredOn = nullptr;
    const auto started = Clock::now();
    job.start(slowWork(7, 200ms), [&](int result) {
        results.push_back(result);
        deliveredOn = QThread::currentThread();
    });
    EXPECT_LT(Clock::now() - started, 50ms);
    EXPECT_TRUE(job.running());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !results.empty(); }, 5000));
    EXPECT_EQ(results, std::vector<int>{7});
    EXPECT_EQ(deliveredOn, QThread::currentThread());
    EXPECT_FALSE(job.running());
    QTest::qWait(50);
    EXPECT_EQ(results.size(), 1u);
}

TEST(ResultJobTest, NoResultIsHandedOverAfterCancelOrARestart)
{
    struct Row {
        const char* name;
        bool resultQueuedFirst; // the work has ended and its result waits for the event loop
        bool restart;           // a second start instead of a cancel
    };
    const Row rows[] = {
        {"cancelled while working", false, false},
        {"cancelled with the result on its way", true, false},
        {"started again while working", false, true},
        {"started again with the result on its way", true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ResultJob<int> job;
        std::vector<int> results;
        const auto record = [&](int result) { results.push_back(result); };
        job.start(slowWork(1, row.resultQueuedFirst ? 0ms : 10s), record);
        if (row.resultQueuedFirst)
            std::this_thread::sleep_for(100ms); // no event is processed meanwhile
        else
            QTest::qWait(50);
        const auto asked = Clock::now();
        if (row.restart)
            job.start(slowWork(2, 0ms), record);
        else
            job.cancel();
        // Far less than the first work's ten seconds, even on a loaded machine under the sanitizers.
        EXPECT_LT(Clock::now() - asked, 2s);
        if (row.restart) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return !job.running(); }, 5000));
        }
        QTest::qWait(200); // time for a dropped result to show, were it handed over
        EXPECT_EQ(results, row.restart ? std::vector<int>{2} : std::vector<int>{});
        EXPECT_FALSE(job.running());
    }
}

TEST(ResultJobTest, AJobThatEndsWithItsResultOnTheWayDropsIt)
{
    std::atomic<int> delivered{0};
    {
        ResultJob<int> job;
        job.start(slowWork(3, 0ms), [&](int) { ++delivered; });
        std::this_thread::sleep_for(100ms);
    }
    QTest::qWait(100);
    EXPECT_EQ(delivered, 0);
}

TEST(ResultJobTest, TheHandlerMayStartTheJobAgain)
{
    ResultJob<int> job;
    std::vector<int> results;
    std::function<void(int)> again = [&](int result) {
        results.push_back(result);
        if (result < 3)
            job.start(slowWork(result + 1, 0ms), again);
    };
    job.start(slowWork(1, 0ms), again);
    ASSERT_TRUE(QTest::qWaitFor([&] { return results.size() == 3; }, 5000));
    EXPECT_EQ(results, (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(job.running());
}
