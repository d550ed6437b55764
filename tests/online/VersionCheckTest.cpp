/*
 * Tests the start-up version check against a local product-info service on the Qt event loop. Each
 * fixture test sets the service's answer and runs VersionCheck::start with three callbacks:
 * answered, open window, and finished. It waits until running() turns false, then inspects the
 * FakeDialogs messages and the OnlineState fields. The suite fixture builds one shared service,
 * sets the trusted authority file and exports the service host before anything reads it, so every
 * fixture test reaches the same service. OfferUpdate is also exercised directly without a request.
 */
#include "online/VersionCheck.h"
#include "net/CurlGlobal.h"
#include "net/HttpRequest.h"
#include "net/OutsideHosts.h"
#include "online/OnlineState.h"
#include "platform/TextCodec.h"
#include "support/FakeDialogs.h"
#include "support/ProductInfoStandIn.h"
#include "support/RawHttpServer.h"

#include <QDialog>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>

using namespace std::chrono_literals;

namespace {

// What a check told its caller.
struct CheckRun {
    // answered counts calls of the first callback; finished stays empty when the finish callback
    // never ran, which tells "never finished" apart from finishing with false.
    int answered = 0;
    std::optional<bool> finished; // goOn, when it ran
};

// Runs the start-up check to its end, as the window's event loop would.
CheckRun runCheck(OnlineState& online, Dialogs& dialogs, const std::function<bool()>& openWindow,
                  MandatoryUpdate mandatory = MandatoryUpdate::Forced,
                  const std::string& endpoint = productInfoEndpoint(OutsideHosts::fromEnvironment().productInfo))
{
    VersionCheck check(online, dialogs, endpoint);
    CheckRun run;
    // The callbacks are given in the order answered, openWindow, finished, and capture run by
    // reference; check is a local of this function and is destroyed when it returns.
    check.start("2.1", 32, mandatory, {[&] { ++run.answered; }, openWindow, [&](bool goOn) { run.finished = goOn; }});
    // Events are processed for up to 20000 ms; on timeout the expectation fails but the partial
    // run is still returned.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !check.running(); }, 20000));
    return run;
}

class ProductInfoCheck : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // One service serves the whole suite and is deleted only in TearDownTestSuite, so what it
        // has received accumulates across tests.
        service = new ProductInfoStandIn;
        setTrustedAuthorityFile(testAuthorityFile());
        // The configured host is read once, so it is set before anything reads it.
        ::setenv("LANGQUE_HOST_PRODUCT_INFO", service->host().c_str(), 1);
    }
    static void TearDownTestSuite()
    {
        delete service;
        service = nullptr;
        // Undoes the authority file setting made in SetUpTestSuite.
        setTrustedAuthorityFile("");
    }

    static ProductInfoStandIn* service;
};

ProductInfoStandIn* ProductInfoCheck::service = nullptr;

TEST_F(ProductInfoCheck, EndpointAndKeyAreTheConfiguredOnes)
{
    // Equality with the service's endpoint shows that the exported host variable took effect.
    EXPECT_EQ(productInfoEndpoint(OutsideHosts::fromEnvironment().productInfo), service->endpoint());
    EXPECT_EQ(productInfoKey(), "LqTts2016");
    EXPECT_EQ(productInfoRequest("softinfo", 32), "type=softinfo&sid=32");
}

TEST_F(ProductInfoCheck, AnswersAsTheUserSeesThem)
{
    // full has no braces, so each row adds a version field in front and closes the object. The raw
    // string keeps \r\n as backslash letters, and the expected histories spell them with doubled
    // backslashes, so UpdateHistory must hold them as written.
    const std::string full =
        R"("downlink":"http://127.0.0.1:9/langque.rar#pw","content":"1. 更快\r\n2. 更稳","sname":"朗雀TTS")";
    struct Row {
        const char* name;
        std::string json;
        ProductInfoStandIn::Mode mode;
        std::deque<bool> answers;
        std::vector<std::string> shown; // message texts, in order
        BoxButtons buttons;
        bool windowOpened;
        std::string history;
        std::string sname;
    };
    // Any version other than "2.1" counts as new: "2.0" and "2.1A" both bring a notice. isupdate
    // "0" gives a Yes/No question and any other value an Ok notice. An empty or missing content
    // yields the placeholder history. Tampered and Empty answers leave everything untouched,
    // including sname.
    const Row rows[] = {
        {"running version",
         R"({"version":"2.1",)" + full + "}",
         ProductInfoStandIn::Mode::Answer,
         {},
         {},
         BoxButtons::Ok,
         false,
         "",
         "朗雀TTS"},
        {"lower version, mandatory",
         R"({"version":"2.0",)" + full + "}",
         ProductInfoStandIn::Mode::Answer,
         {},
         {"发现新版本V2.0，点击确定开始自动更新！"},
         BoxButtons::Ok,
         true,
         "1. 更快\\r\\n2. 更稳",
         "朗雀TTS"},
        {"isupdate other than 0",
         R"({"version":"2.2","isupdate":"1",)" + full + "}",
         ProductInfoStandIn::Mode::Answer,
         {},
         {"发现新版本V2.2，点击确定开始自动更新！"},
         BoxButtons::Ok,
         true,
         "1. 更快\\r\\n2. 更稳",
         "朗雀TTS"},
        {"optional, Yes",
         R"({"version":"2.2","isupdate":"0",)" + full + "}",
         ProductInfoStandIn::Mode::Answer,
         {true},
         {"发现新版本V2.2，是否开始自动更新！"},
         BoxButtons::YesNo,
         true,
         "1. 更快\\r\\n2. 更稳",
         "朗雀TTS"},
        {"optional, No",
         R"({"version":"2.2","isupdate":"0",)" + full + "}",
         ProductInfoStandIn::Mode::Answer,
         {false},
         {"发现新版本V2.2，是否开始自动更新！"},
         BoxButtons::YesNo,
         false,
         "",
         "朗雀TTS"},
        {"empty history",
         R"({"version":"2.2","downlink":"http://127.0.0.1:9/a.rar","content":""})",
         ProductInfoStandIn::Mode::Answer,
         {},
         {"发现新版本V2.2，点击确定开始自动更新！"},
         BoxButtons::Ok,
         true,
         "<--暂无更新历史记录-->",
         ""},
        {"version case differs",
         R"({"version":"2.1A"})",
         ProductInfoStandIn::Mode::Answer,
         {},
         {"发现新版本V2.1A，点击确定开始自动更新！"},
         BoxButtons::Ok,
         true,
         "<--暂无更新历史记录-->",
         ""},
        {"no version",
         R"({"sname":"名字"})",
         ProductInfoStandIn::Mode::Answer,
         {},
         {},
         BoxButtons::Ok,
         false,
         "",
         "名字"},
        {"tampered answer",
         R"({"version":"2.2","sname":"X"})",
         ProductInfoStandIn::Mode::Tampered,
         {},
         {},
         BoxButtons::Ok,
         false,
         "",
         ""},
        {"empty answer", "", ProductInfoStandIn::Mode::Empty, {}, {}, BoxButtons::Ok, false, "", ""},
    };
    // Each row gets a fresh OnlineState and FakeDialogs, and the service answer is replaced, so
    // nothing carries over between rows.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        service->answer(row.json, row.mode);
        OnlineState online;
        FakeDialogs dialogs;
        dialogs.questionAnswers = row.answers;
        int opened = 0;
        std::string linkSeen;
        // The link is read at the moment the window opens; the check at the end of the loop
        // requires DownloadLink to be set from productInfo.downlink before openWindow runs.
        const CheckRun run = runCheck(online, dialogs, [&] {
            ++opened;
            linkSeen = online.DownloadLink;
            return true;
        });
        // Only Mode::Answer rows call answered and then finished with true; Tampered and Empty
        // rows end with neither callback.
        const bool answered = row.mode == ProductInfoStandIn::Mode::Answer;
        EXPECT_EQ(run.answered, answered ? 1 : 0);
        EXPECT_EQ(run.finished, answered ? std::optional<bool>(true) : std::nullopt);
        ASSERT_EQ(dialogs.messages.size(), row.shown.size());
        for (size_t i = 0; i < row.shown.size(); ++i) {
            EXPECT_EQ(dialogs.messages[i].text, row.shown[i]);
            // Every notice, whatever its buttons, has an empty caption and the Information icon.
            EXPECT_EQ(dialogs.messages[i].caption, "");
            EXPECT_EQ(dialogs.messages[i].buttons, row.buttons);
            EXPECT_EQ(dialogs.messages[i].icon, BoxIcon::Information);
        }
        EXPECT_EQ(opened, row.windowOpened ? 1 : 0);
        EXPECT_EQ(utf8(online.UpdateHistory), row.history);
        EXPECT_EQ(utf8(online.productInfo.sname), row.sname);
        if (row.windowOpened) {
            EXPECT_EQ(linkSeen, online.productInfo.downlink);
        }
    }
}

TEST_F(ProductInfoCheck, WindowThatEndsTheProgramSaysSo)
{
    // openWindow returns false here, and that value must reach the finish callback.
    service->answer(R"({"version":"2.2"})");
    OnlineState online;
    FakeDialogs dialogs;
    EXPECT_EQ(runCheck(online, dialogs, [] { return false; }).finished, std::optional<bool>(false));
}

// productInfo is filled by hand, so OfferUpdate runs without a request. Offered turns even
// isupdate "1" into a Yes/No question, and isupdate "0" is asked as Yes/No even under Forced.
TEST(OfferUpdate, AMandatoryUpdateIsForcedOrOfferedAsTheCopyDemands)
{
    struct Row {
        const char* name;
        const char* isupdate;
        MandatoryUpdate mandatory;
        std::deque<bool> answers;
        std::string shown;
        BoxButtons buttons;
        bool windowOpened;
    };
    const Row rows[] = {
        {"mandatory, forced",
         "1",
         MandatoryUpdate::Forced,
         {},
         "发现新版本V2.2，点击确定开始自动更新！",
         BoxButtons::Ok,
         true},
        {"mandatory, offered and declined",
         "",
         MandatoryUpdate::Offered,
         {false},
         "发现新版本V2.2，是否开始自动更新！",
         BoxButtons::YesNo,
         false},
        {"mandatory, offered and taken",
         "1",
         MandatoryUpdate::Offered,
         {true},
         "发现新版本V2.2，是否开始自动更新！",
         BoxButtons::YesNo,
         true},
        {"optional, offered either way",
         "0",
         MandatoryUpdate::Forced,
         {false},
         "发现新版本V2.2，是否开始自动更新！",
         BoxButtons::YesNo,
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        OnlineState online;
        online.productInfo.version = "2.2";
        online.productInfo.isupdate = row.isupdate;
        FakeDialogs dialogs;
        dialogs.questionAnswers = row.answers;
        bool opened = false;
        // The window that ends the program is opened only when the user asked for it.
        const bool goOn = OfferUpdate(
            online, "2.1", dialogs,
            [&] {
                opened = true;
                // Returning false makes goOn show whether the window was opened: a declined offer
                // must return true, an opened window false.
                return false;
            },
            row.mandatory);
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].text, row.shown);
        EXPECT_EQ(dialogs.messages[0].buttons, row.buttons);
        EXPECT_EQ(opened, row.windowOpened);
        EXPECT_EQ(goOn, !row.windowOpened);
    }
}

TEST_F(ProductInfoCheck, StartReturnsAtOnceAndCancelEndsAWaitThatNeverEnds)
{
    // A host that takes the connection and never says a word: the TLS handshake never ends.
    RawHttpServer mute([](const RawRequest&) { return std::string(); });
    OnlineState online;
    FakeDialogs dialogs;
    // https on the mute port keeps the request stuck in the handshake, so the check stays running
    // until cancelled.
    VersionCheck check(online, dialogs, "https://127.0.0.1:" + std::to_string(mute.port()) + "/softapi");
    int calls = 0;
    const auto started = std::chrono::steady_clock::now();
    check.start("2.1", 32, MandatoryUpdate::Forced,
                {[&] { ++calls; }, [&] { return ++calls, true; }, [&](bool) { ++calls; }});
    // start must return within 50 ms, so the request does not block the caller; 300 ms later the
    // check is still running.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 50ms);
    QTest::qWait(300);
    EXPECT_TRUE(check.running());

    const auto cancelled = std::chrono::steady_clock::now();
    // cancel must return within 200 ms and leave running() false. The later 100 ms wait shows that
    // no callback or dialog fires afterwards, and waitForWorkers requires the request to be gone
    // within 500 ms.
    check.cancel();
    EXPECT_LT(std::chrono::steady_clock::now() - cancelled, 200ms);
    EXPECT_FALSE(check.running());
    QTest::qWait(100);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_TRUE(HttpEngine::waitForWorkers(500ms)) << "the request outlived the check";
}

TEST_F(ProductInfoCheck, TheOfferWaitsForAModalWindowToClose)
{
    service->answer(R"({"version":"2.2","sname":"新名字"})");
    OnlineState online;
    FakeDialogs dialogs;
    // The modal dialog is up before start. The answer is applied and answered fires while it is
    // open, but the notice is held back until it closes.
    QDialog busy;
    busy.setModal(true);
    busy.show();
    VersionCheck check(online, dialogs, productInfoEndpoint(OutsideHosts::fromEnvironment().productInfo));
    int answered = 0;
    std::optional<bool> finished;
    check.start("2.1", 32, MandatoryUpdate::Forced,
                {[&] { ++answered; }, [] { return true; }, [&](bool goOn) { finished = goOn; }});
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered == 1; }, 20000));
    // The title may change at once; the notice waits.
    EXPECT_EQ(utf8(online.productInfo.sname), "新名字");
    QTest::qWait(500);
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_TRUE(check.running());

    busy.close();
    // After the modal dialog closes, the notice and the finish callback must follow within 2000
    // ms.
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.has_value(); }, 2000));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "发现新版本V2.2，点击确定开始自动更新！");
}

TEST_F(ProductInfoCheck, RequestIsEncipheredWithTheProductAgentAndNoCookies)
{
    // Requests accumulate over the suite, so the count is taken first and exactly one new request
    // is expected.
    const size_t before = service->received().size();
    service->answer(R"({"version":"2.1","sname":"n"})");
    OnlineState online;
    FakeDialogs dialogs;
    runCheck(online, dialogs, [] { return true; });
    const auto received = service->received();
    ASSERT_EQ(received.size(), before + 1);
    // plain is the body as the service read it, which must equal productInfoRequest("softinfo",
    // 32). No Cookie header may be sent, and the body is form-encoded.
    EXPECT_EQ(received.back().plain, "type=softinfo&sid=32");
    EXPECT_EQ(received.back().userAgent, userAgentText(UserAgent::ProductInfo));
    EXPECT_FALSE(received.back().cookieHeader);
    EXPECT_EQ(received.back().contentType, "application/x-www-form-urlencoded");
}

TEST_F(ProductInfoCheck, NoServiceEndsTheCheckSilently)
{
    int deadPort = 0;
    {
        // The server is started to obtain a port and destroyed at the end of this block, so the
        // endpoint below names a port whose server has stopped.
        LoopbackServer gone(LoopbackServer::Kind::Tls);
        gone.start();
        deadPort = gone.port();
    }
    OnlineState online;
    FakeDialogs dialogs;
    const std::string endpoint =
        "https://127.0.0.1:" + std::to_string(deadPort) + "/softapi/index.php/api/Api/softinfo";
    const CheckRun run = runCheck(
        online, dialogs, [] { return true; }, MandatoryUpdate::Forced, endpoint);
    // A failed connection calls no callback, shows nothing and leaves productInfo.version empty.
    EXPECT_EQ(run.answered, 0);
    EXPECT_FALSE(run.finished.has_value());
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(online.productInfo.version, "");
    // Plain http is never asked.
    EXPECT_EQ(productInfoEndpoint(OutsideHosts::fromEnvironment().productInfo).rfind("https://", 0), 0u);
}

} // namespace

TEST_F(ProductInfoCheck, ACheckCancelledWhileItsNoticeIsUpOpensNoWindow)
{
    service->answer(R"({"version":"2.2"})");
    OnlineState online;
    FakeDialogs dialogs;
    VersionCheck check(online, dialogs, productInfoEndpoint(OutsideHosts::fromEnvironment().productInfo));
    // The main window closes (a termination signal) while the user reads the notice.
    dialogs.onBox = [&] { check.cancel(); };
    int opened = 0;
    int finished = 0;
    // The answered callback is left empty here; only opened and finished are counted.
    check.start("2.1", 32, MandatoryUpdate::Forced, {{}, [&] { return ++opened, true; }, [&](bool) { ++finished; }});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs.messages.empty(); }, 20000));
    // The extra wait lets any late callback run before the counts are checked.
    QTest::qWait(100);
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(finished, 0);
}
