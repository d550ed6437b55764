// Cancelling every transfer at once, from a termination signal: waits that a slow server holds end
// at once for both request operations, and later requests fail without waiting. The switch stays
// thrown for the rest of the process, so everything that needs it is in the one test below.

#include "net/TransferCancellation.h"
#include "net/ComHttpRequest.h"
#include "net/HttpRequest.h"
#include "platform/TerminationSignals.h"
#include "support/RawHttpServer.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <thread>

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

TEST(TransferCancellation, ATerminationSignalEndsEveryWaitAtOnce)
{
    RawHttpServer holding([&holding](const RawRequest&) {
        holding.pause(30s);
        return RawHttpServer::response("late");
    });
    bool closed = false;
    onTerminationSignal([&closed] { closed = true; }, cancelAllTransfers);
    ASSERT_FALSE(transfersCancelled());

    Clock::duration comTook{};
    std::string comResult = "unset";
    std::thread comCaller([&] {
        ComHttpRequest request;
        request.url = holding.url("/com");
        request.timeoutSeconds = 60;
        const Clock::time_point started = Clock::now();
        comResult = SendComHttpRequest(request);
        comTook = Clock::now() - started;
    });
    std::thread signaller([] {
        std::this_thread::sleep_for(500ms);
        ::kill(::getpid(), SIGTERM);
    });

    HttpRequest request;
    request.url = holding.url("/plain");
    request.timeoutSeconds = 60;
    const Clock::time_point started = Clock::now();
    EXPECT_EQ(SendHttpRequest(request), "");
    const Clock::duration took = Clock::now() - started;
    signaller.join();
    comCaller.join();
    EXPECT_TRUE(transfersCancelled());
    EXPECT_LT(took, 800ms) << "the plain wait did not end with the signal";
    EXPECT_EQ(comResult, "");
    EXPECT_LT(comTook, 800ms) << "the request object's wait did not end with the signal";

    // The GUI thread's part runs once it is free.
    QCoreApplication::processEvents();
    EXPECT_TRUE(closed);

    // Nothing is sent any more.
    const size_t asked = holding.requests().size();
    const Clock::time_point later = Clock::now();
    EXPECT_EQ(SendHttpRequest(request), "");
    ComHttpRequest com;
    com.url = holding.url("/again");
    EXPECT_EQ(SendComHttpRequest(com), "");
    EXPECT_LT(Clock::now() - later, 200ms);
    EXPECT_EQ(holding.requests().size(), asked);
}
