// What the X server shows while the window waits for a web voice answer. Runs under Xvfb (see
// tests/e2e): offscreen there is no server to read back from, and the test skips.
#include "app/ControlNames.h"
#include "support/AppFixture.h"
#include "support/LoopbackServer.h"
#include "support/ScopedEnvironment.h"
#include "support/Screenshot.h"

#include "app/StatusBar.h"

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <atomic>
#include <thread>

TEST(StatusPaintTest, TheStatusTextIsOnScreenWhileTheWebVoiceHostHoldsItsAnswer)
{
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        GTEST_SKIP() << "needs an X server";
    TempDir scratch;

    // The host takes its screenshot of the waiting window before it answers.
    std::atomic<WId> window{0};
    std::atomic<bool> asked{false};
    QImage duringWait;
    LoopbackServer host;
    host.server().Get("/gettts", [&](const httplib::Request&, httplib::Response& response) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        duringWait = screenshot(window, scratch.file("during.png"));
        asked = true;
        response.set_content("ID3\x03 held answer", "audio/mpeg");
    });
    ASSERT_TRUE(host.start());
    ScopedEnvironment hostVariable("LANGQUE_HOST_WEB_TTS", host.host());

    RunningProgram app(scratch.path());
    app.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&app.window));
    window = app.window.winId();
    QLabel* pane = app.control<StatusBar>(ControlNames::statusBar)->pane(1);
    const QRect paneRect(pane->mapTo(&app.window, QPoint(0, 0)), pane->size());

    // 多语言语音引擎 and its first language.
    app.window.optionLists().engineType->setCurrentIndex(3);
    app.program.catalogue().RebuildVoiceList();
    QTest::qWait(200);
    const QImage before = screenshot(window, scratch.file("before.png"));

    app.window.startButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return asked.load(); }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !app.program.webRoute().waiting(); }, 10000));
    host.stop();

    // The same text painted at leisure, for comparison.
    app.window.SetStatusText(gbk("正在合成语音,请稍候..."));
    QTest::qWait(200);
    const QImage reference = screenshot(window, scratch.file("reference.png"));
    ASSERT_FALSE(duringWait.isNull());
    ASSERT_FALSE(reference.isNull());
    EXPECT_NE(before.copy(paneRect), reference.copy(paneRect)) << "the pane showed the waiting text already";
    EXPECT_EQ(duringWait.copy(paneRect), reference.copy(paneRect)) << "the waiting text was not on screen";
    app.close();
}
