#include "online/VersionCheck.h"
#include "net/CurlGlobal.h"
#include "net/HttpRequest.h"
#include "net/OutsideHosts.h"
#include "online/OnlineState.h"
#include "platform/TextCodec.h"
#include "support/FakeDialogs.h"
#include "support/ProductInfoStandIn.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class VersionCheck : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        service = new ProductInfoStandIn;
        setTrustedAuthorityFile(testAuthorityFile());
        // The configured host is read once, so it is set before anything reads it.
        ::setenv("LANGQUE_HOST_PRODUCT_INFO", service->host().c_str(), 1);
    }
    static void TearDownTestSuite()
    {
        delete service;
        service = nullptr;
        setTrustedAuthorityFile("");
    }

    static ProductInfoStandIn* service;
};

ProductInfoStandIn* VersionCheck::service = nullptr;

TEST_F(VersionCheck, EndpointAndKeyAreTheConfiguredOnes)
{
    EXPECT_EQ(productInfoEndpoint(), service->endpoint());
    EXPECT_EQ(productInfoKey(), "LqTts2016");
    EXPECT_EQ(productInfoRequest("softinfo", 32), "type=softinfo&sid=32");
}

TEST_F(VersionCheck, AnswersAsTheUserSeesThem)
{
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
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        service->answer(row.json, row.mode);
        OnlineState online;
        FakeDialogs dialogs;
        dialogs.questionAnswers = row.answers;
        int opened = 0;
        std::string linkSeen;
        const bool goOn = CheckForUpdate(online, "2.1", 32, dialogs, [&] {
            ++opened;
            linkSeen = online.DownloadLink;
            return true;
        });
        EXPECT_TRUE(goOn);
        ASSERT_EQ(dialogs.messages.size(), row.shown.size());
        for (size_t i = 0; i < row.shown.size(); ++i) {
            EXPECT_EQ(dialogs.messages[i].text, row.shown[i]);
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

TEST_F(VersionCheck, WindowThatEndsTheProgramStopsStartUp)
{
    service->answer(R"({"version":"2.2"})");
    OnlineState online;
    FakeDialogs dialogs;
    EXPECT_FALSE(CheckForUpdate(online, "2.1", 32, dialogs, [] { return false; }));
}

TEST_F(VersionCheck, RequestIsEncipheredWithTheProductAgentAndNoCookies)
{
    const size_t before = service->received().size();
    service->answer(R"({"version":"2.1","sname":"n"})");
    OnlineState online;
    FakeDialogs dialogs;
    CheckForUpdate(online, "2.1", 32, dialogs, [] { return true; });
    const auto received = service->received();
    ASSERT_EQ(received.size(), before + 1);
    EXPECT_EQ(received.back().plain, "type=softinfo&sid=32");
    EXPECT_EQ(received.back().userAgent, userAgentText(UserAgent::ProductInfo));
    EXPECT_FALSE(received.back().cookieHeader);
    EXPECT_EQ(received.back().contentType, "application/x-www-form-urlencoded");
}

TEST_F(VersionCheck, NoServiceEndsTheCheckSilently)
{
    int deadPort = 0;
    {
        LoopbackServer gone(LoopbackServer::Kind::Tls);
        gone.start();
        deadPort = gone.port();
    }
    OnlineState online;
    FakeDialogs dialogs;
    const std::string endpoint =
        "https://127.0.0.1:" + std::to_string(deadPort) + "/softapi/index.php/api/Api/softinfo";
    EXPECT_TRUE(CheckForUpdate(
        online, "2.1", 32, dialogs, [] { return true; }, endpoint));
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(online.productInfo.version, "");
    // Plain http is never asked.
    EXPECT_EQ(productInfoEndpoint().rfind("https://", 0), 0u);
}

} // namespace
