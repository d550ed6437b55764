// The version check as start-up runs it, against the product-information stand-in: the window is in use
// before the answer, the title takes the product name when it comes, and what the update window decides.
#include "support/AppFixture.h"
#include "support/InstalledLayout.h"
#include "support/ProductInfoStandIn.h"
#include "support/ScopedEnvironment.h"

#include "app/IniFile.h"
#include "net/CurlGlobal.h"

#include <QTest>

#include <memory>

namespace {

// Shares one ProductInfoStandIn and its host variable across the whole suite, so each test only
// sets the answer with answer() and then builds a RunningProgram that reads it during start-up.
class StartupCheckTest : public AppTest {
protected:
    static void SetUpTestSuite()
    {
        // Made first because its host() is the value the environment variable is set to just
        // below.
        service_ = new ProductInfoStandIn;
        // Reset to an empty path in TearDownTestSuite, so later suites in the process do not
        // inherit the test authority file.
        setTrustedAuthorityFile(testAuthorityFile());
        // Read once per process, so set before any program is made.
        host_ = new ScopedEnvironment("LANGQUE_HOST_PRODUCT_INFO", service_->host());
    }
    static void TearDownTestSuite()
    {
        // Deleted in the reverse order of creation: the variable first, then the service it names.
        delete host_;
        delete service_;
        setTrustedAuthorityFile("");
    }

    // Runs the event loop until the check has ended.
    static void awaitCheck(const RunningProgram& app)
    {
        // Polls with the event loop running, up to 20000 ms, so the check's reply can be delivered
        // while the test waits.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !app.program.versionCheck().running(); }, 20000));
    }

    // Created in SetUpTestSuite and deleted in TearDownTestSuite; null outside the suite.
    static ProductInfoStandIn* service_;
    static ScopedEnvironment* host_;
};

ProductInfoStandIn* StartupCheckTest::service_ = nullptr;
ScopedEnvironment* StartupCheckTest::host_ = nullptr;

} // namespace

TEST_F(StartupCheckTest, TheTitleTakesTheProductNameWhenTheAnswerComes)
{
    struct Row {
        const char* name;
        std::string json;
        QString title;
    };
    // Without "sname" the title keeps the default product name; with it, the name is followed by
    // "V" and the version, e.g. 朗雀TTS plus V2.1.
    const Row rows[] = {
        {"named", R"({"version":"2.1","sname":"朗雀TTS"})", QStringLiteral("朗雀TTSV2.1")},
        {"no name", R"({"version":"2.1"})", QStringLiteral("朗雀语音合成工具V2.1")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        service_->answer(row.json);
        int updateWindows = 0;
        // The comma expression counts each call and then returns true.
        RunningProgram app(runDir.path(), [&] { return ++updateWindows, true; });
        // Checked before awaitCheck: the window already carries its default title while the answer
        // is still pending.
        EXPECT_EQ(app.window.windowTitle(), QStringLiteral("朗雀语音合成工具V2.1"));
        awaitCheck(app);
        EXPECT_EQ(app.window.windowTitle(), row.title);
        // Version 2.1 is the one the title already shows, so no update window is opened and no
        // message appears.
        EXPECT_EQ(updateWindows, 0);
        EXPECT_TRUE(app.dialogs.messages.empty());
        // Closed inside the loop, so each row's program ends before the next one starts in the
        // same run directory.
        app.close();
    }
}

TEST_F(StartupCheckTest, AnUpdateWindowThatEndsTheProgramClosesTheWindowWithTheSettingsSaved)
{
    service_->answer(R"({"version":"2.2"})");
    // Returning false from the opener is what makes the program end after the message.
    RunningProgram app(runDir.path(), [] { return false; });
    app.window.show();
    // Typed before the answer came.
    app.window.textBox()->setPlainText(QStringLiteral("更新前的文字"));
    awaitCheck(app);
    ASSERT_EQ(app.dialogs.messages.size(), 1u);
    EXPECT_EQ(app.dialogs.messages[0].text, "发现新版本V2.2，点击确定开始自动更新！");
    EXPECT_FALSE(app.window.isVisible());
    // Section and key are stored GBK-encoded, so both are converted for the lookup and the value
    // is turned back into UTF-8.
    const IniFile saved = IniFile::load(runDir.file("config.ini"));
    EXPECT_EQ(utf8(saved.value(gbk("编辑框"), gbk("编辑框_合成文本"))), "更新前的文字");
}

TEST_F(StartupCheckTest, AnInstalledCopyIsOfferedAMandatoryUpdateAndGoesOnWhenItIsDeclined)
{
    service_->answer(R"({"version":"2.2","isupdate":"1"})");
    InstalledLayout installed;
    TempDir config;
    ScopedEnvironment xdg("XDG_CONFIG_HOME", config.path().string());
    int updateWindows = 0;
    RunningProgram app(installed.bin(), [&] { return ++updateWindows, false; });
    app.window.show();
    // Queued before the wait, because the question is asked during the check; false declines the
    // mandatory update.
    app.dialogs.questionAnswers = {false};
    awaitCheck(app);
    ASSERT_EQ(app.dialogs.messages.size(), 1u);
    EXPECT_EQ(app.dialogs.messages[0].text, "发现新版本V2.2，是否开始自动更新！");
    EXPECT_EQ(app.dialogs.messages[0].buttons, BoxButtons::YesNo);
    EXPECT_EQ(updateWindows, 0);
    EXPECT_TRUE(app.window.isVisible());
    app.close();
}
