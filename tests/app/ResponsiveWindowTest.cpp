// The window while the product-information host and the web voice host take the connection and never
// answer: it answers input at once, the stop button withdraws the web voice wait, and the window closes
// at once with no request left running.
#include "app/ControlNames.h"
#include "support/AppFixture.h"
#include "support/RawHttpServer.h"
#include "support/ScopedEnvironment.h"

#include "app/IniFile.h"
#include "app/StatusBar.h"
#include "net/HttpRequest.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <chrono>

using namespace std::chrono_literals;

namespace {

using Clock = std::chrono::steady_clock;

class ResponsiveWindowTest : public AppTest {
protected:
    static void SetUpTestSuite()
    {
        // Both hosts are read once per process, so they are set before any program is made. The TLS
        // handshake of the version check never gets its answer either.
        mute_ = new RawHttpServer([](const RawRequest&) {
            mute_->pause(60s);
            return std::string();
        });
        const std::string host = "127.0.0.1:" + std::to_string(mute_->port());
        productInfo_ = new ScopedEnvironment("LANGQUE_HOST_PRODUCT_INFO", host);
        webTts_ = new ScopedEnvironment("LANGQUE_HOST_WEB_TTS", host);
    }
    static void TearDownTestSuite()
    {
        delete webTts_;
        delete productInfo_;
        delete mute_;
    }
    void TearDown() override { EXPECT_TRUE(HttpEngine::waitForWorkers(1s)) << "a request outlived the window"; }

    // How long a key typed into the text box takes to arrive there, through the event loop.
    static Clock::duration keyDelay(RunningProgram& app)
    {
        QPlainTextEdit* box = app.window.textBox();
        const QString before = box->toPlainText();
        box->moveCursor(QTextCursor::End);
        const auto typed = Clock::now();
        QCoreApplication::postEvent(box,
                                    new QKeyEvent(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x")));
        EXPECT_TRUE(QTest::qWaitFor([&] { return box->toPlainText() == before + u'x'; }, 5000));
        return Clock::now() - typed;
    }

    // A close that waited for the request it withdraws would take the request's whole limit (90 s); the
    // bound leaves room for the settings save and the engine's end on a loaded machine under the sanitizers.
    static constexpr auto kCloseBound = 3s;

    static Clock::duration closeDelay(RunningProgram& app)
    {
        const auto asked = Clock::now();
        app.close();
        return Clock::now() - asked;
    }

    static QString status(const RunningProgram& app)
    {
        return app.control<StatusBar>(ControlNames::statusBar)->pane(1)->text();
    }

    static RawHttpServer* mute_;
    static ScopedEnvironment* productInfo_;
    static ScopedEnvironment* webTts_;
};

RawHttpServer* ResponsiveWindowTest::mute_ = nullptr;
ScopedEnvironment* ResponsiveWindowTest::productInfo_ = nullptr;
ScopedEnvironment* ResponsiveWindowTest::webTts_ = nullptr;

} // namespace

TEST_F(ResponsiveWindowTest, StartUpFinishesWhileTheVersionCheckWaits)
{
    int updateWindows = 0;
    RunningProgram app(runDir.path(), [&] { return ++updateWindows, true; });
    // Start-up is over: the lists are filled, the engine is up and the title is set.
    EXPECT_EQ(status(app), QStringLiteral("已成功连接服务器"));
    EXPECT_GT(app.window.optionLists().voice->count(), 0);
    EXPECT_EQ(app.window.windowTitle(), QStringLiteral("朗雀语音合成工具V2.1"));

    QTest::qWait(300);
    ASSERT_TRUE(app.program.versionCheck().running());
    for (int i = 0; i < 3; ++i)
        EXPECT_LT(keyDelay(app), 100ms);

    EXPECT_LT(closeDelay(app), kCloseBound);
    EXPECT_FALSE(app.program.versionCheck().running());
    EXPECT_EQ(updateWindows, 0);
    EXPECT_TRUE(app.dialogs.messages.empty());
    // The text typed meanwhile was saved by the close.
    const IniFile saved = IniFile::load(runDir.file("config.ini"));
    EXPECT_EQ(utf8(saved.value(gbk("编辑框"), gbk(ControlNames::textBox))), "请在这里输入要合成的文本xxx");
}

TEST_F(ResponsiveWindowTest, TheWebVoiceWaitLeavesTheWindowInUseAndStopOrCloseEndsIt)
{
    RunningProgram app(runDir.path());
    app.window.textBox()->setPlainText(QStringLiteral("hello"));
    // 多语言语音引擎 and its first language.
    app.window.optionLists().engineType->setCurrentIndex(3);
    app.program.catalogue().RebuildVoiceList();

    const size_t asked = mute_->requests().size();
    const auto pressed = Clock::now();
    QTest::mouseClick(app.window.startButton(), Qt::LeftButton);
    EXPECT_LT(Clock::now() - pressed, 100ms);
    ASSERT_TRUE(QTest::qWaitFor([&] { return mute_->requests().size() == asked + 1; }, 5000));
    EXPECT_EQ(status(app), QStringLiteral("正在合成语音,请稍候..."));
    EXPECT_LT(keyDelay(app), 100ms);

    // "停止播放" withdraws the wait at once.
    const auto stopped = Clock::now();
    QTest::mouseClick(app.window.stopButton(), Qt::LeftButton);
    EXPECT_LT(Clock::now() - stopped, 100ms);
    EXPECT_FALSE(app.program.webRoute().waiting());
    EXPECT_EQ(status(app), QStringLiteral("已取消合成"));
    EXPECT_TRUE(HttpEngine::waitForWorkers(500ms));

    // Asked again, and the window closed while it waits.
    QTest::mouseClick(app.window.startButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return mute_->requests().size() == asked + 2; }, 5000));
    ASSERT_TRUE(app.program.webRoute().waiting());
    EXPECT_LT(closeDelay(app), kCloseBound);
    EXPECT_FALSE(app.program.webRoute().waiting());
    EXPECT_TRUE(app.state.speech.webAudio.empty());
    // Each press and the stop closed the alias; nothing was played.
    EXPECT_EQ(app.media.commands, (std::vector<std::string>{"close 77", "close 77", "close 77"}));
    const IniFile saved = IniFile::load(runDir.file("config.ini"));
    EXPECT_EQ(utf8(saved.value(gbk("编辑框"), gbk(ControlNames::textBox))), "hellox");
}
