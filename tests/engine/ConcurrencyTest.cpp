// Sessions side by side and from several threads: each keeps its own voice
// and settings, and all of them finish.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "support/MscRun.h"

using namespace msctest;

namespace {

class ConcurrencyTest : public EngineTest {};

// One request for the engine: the parameter string built by params() and the text spoken with it.
struct Job {
    std::string params;
    std::string text;
};

// espeak-ng carries a little state from one text to the next: a few tens of
// milliseconds of length. Another session's settings would change far more.
double tolerance(double seconds)
{
    // The allowance is 2 % of the solo length with a floor of 50 ms. A 1 s clip gets 0.05 s and a
    // 4 s clip gets 0.08 s.
    return std::max(0.02 * seconds, 0.05);
}

// Each job has its own voice and one further setting (speed, rate, volume or background). Jobs 0
// and 1 are x-fast and x-slow, so their lengths lie far apart and a swapped setting would show.
const std::vector<Job> kJobs = {
    {params({{"vcn", "xiaoyan"}, {"spd", "x-fast"}}), "今天天气很好，我们去公园。"},
    {params({{"vcn", "henry"}, {"spd", "x-slow"}, {"auf", "audio/L16;rate=8000"}}), "The weather is fine today."},
    {params({{"vcn", "vixm"}, {"vol", "x-loud"}}), "今天天气很好，我们去公园。"},
    {params({{"vcn", "aisduck"}, {"bgs", "3"}}), "Hello, 你好。"},
};

TEST_F(ConcurrencyTest, TwoSessionsInTurnKeepTheirOwnSettings)
{
    // Reference lengths come from each job run alone first, so later runs are compared with this
    // engine's own output.
    std::vector<double> alone;
    for (const Job& job : kJobs)
        alone.push_back(seconds(synthesize(job.params, job.text).pcm));

    int error = -1;
    // Both sessions are begun before either gets text, so they exist side by side.
    const std::string first = QTTSSessionBegin(kJobs[0].params.c_str(), &error);
    const std::string second = QTTSSessionBegin(kJobs[1].params.c_str(), &error);
    ASSERT_EQ(QTTSTextPut(first.c_str(), kJobs[0].text.data(), static_cast<unsigned>(kJobs[0].text.size()), ""), 0);
    ASSERT_EQ(QTTSTextPut(second.c_str(), kJobs[1].text.data(), static_cast<unsigned>(kJobs[1].text.size()), ""), 0);
    // Audio is drained in the reverse of the order the sessions were begun and fed.
    Synthesis a, b;
    collect(second.c_str(), b);
    collect(first.c_str(), a);
    ASSERT_TRUE(a.complete());
    ASSERT_TRUE(b.complete());
    // Each length must match its own solo run. Had one session taken the other's speed, the gap
    // would be far past the tolerance.
    EXPECT_NEAR(seconds(a.pcm), alone[0], tolerance(alone[0]));
    EXPECT_NEAR(seconds(b.pcm), alone[1], tolerance(alone[1]));
}

TEST_F(ConcurrencyTest, ThreadsRunningSessionsAllFinishWithTheirOwnAudio)
{
    std::vector<double> alone;
    for (const Job& job : kJobs)
        alone.push_back(seconds(synthesize(job.params, job.text).pcm));

    constexpr int kRounds = 3;
    // Each inner vector is written by one thread only, so no lock is needed. All of them are read
    // only after every thread is joined.
    std::vector<std::vector<double>> lengths(kJobs.size());
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < kJobs.size(); ++t) {
        // t is captured by value so each thread keeps its own job. The rest is captured by
        // reference, which stays valid because every thread is joined before the test goes on.
        threads.emplace_back([&, t] {
            for (int round = 0; round < kRounds; ++round) {
                const Synthesis s = synthesize(kJobs[t].params, kJobs[t].text);
                if (!s.complete())
                    ++failures;
                // Lengths are recorded even for incomplete runs, so a failure also shows as a
                // mismatch below.
                lengths[t].push_back(seconds(s.pcm));
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
    for (std::size_t t = 0; t < kJobs.size(); ++t)
        for (const double length : lengths[t])
            EXPECT_NEAR(length, alone[t], tolerance(alone[t])) << t;
}

// Six threads each begin and end 40 sessions, 240 in all. This stresses the session table rather
// than the audio.
TEST_F(ConcurrencyTest, SessionsBegunAndEndedFromManyThreadsStayConsistent)
{
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 40; ++i) {
                int error = -1;
                const char* id = QTTSSessionBegin(params().c_str(), &error);
                if (!id || error != MSC_OK) {
                    ++failures;
                    continue;
                }
                // The id is copied before further calls, and only the copy is used from here on.
                const std::string copy = id;
                // i % 4 == 0 picks rounds 0, 4, 8 and so on, 10 of the 40 per thread. So some
                // sessions end holding text and others end empty.
                if (i % 4 == 0 && QTTSTextPut(copy.c_str(), "hi", 2, "") != MSC_OK)
                    ++failures;
                if (QTTSSessionEnd(copy.c_str(), "") != MSC_OK)
                    ++failures;
                // A second end of the same id must answer unknown session. So the first end
                // removed it, and no session begun by another thread may hold that id at that
                // moment.
                if (QTTSSessionEnd(copy.c_str(), "") != MSC_ERROR_UNKNOWN_SESSION)
                    ++failures;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
}

} // namespace
