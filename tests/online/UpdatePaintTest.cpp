// What the X server shows of the update window while a share link is resolved. Runs under Xvfb (see
// tests/e2e); offscreen there is no server to read back from, and the test skips.
#include "online/OnlineState.h"
#include "online/UpdateWindow.h"
#include "platform/ProgramLauncher.h"
#include "support/CloudDriveStandIn.h"
#include "support/FakeDialogs.h"
#include "support/Screenshot.h"
#include "support/TempDir.h"

#include "online/ControlNames.h"
#include <QGuiApplication>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

TEST(UpdatePaintTest, PreparingIsOnScreenWhileTheShareServiceHoldsItsAnswer)
{
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        GTEST_SKIP() << "needs an X server";
    TempDir scratch;
    std::atomic<WId> window{0};
    std::atomic<bool> asked{false};
    QImage duringWait;
    CloudDriveStandIn& drives = CloudDriveStandIn::instance();
    drives.reset();
    // The service takes its screenshot of the waiting window before it answers.
    drives.on("GET", "www.lanzous.com", "/held", [&](const httplib::Request&, httplib::Response& response) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        duringWait = screenshot(window, scratch.file("during.png"));
        asked = true;
        response.set_content("<html>gone</html>", "text/html");
    });

    OnlineState online;
    online.DownloadLink = "https://www.lanzous.com/held";
    FakeDialogs dialogs; // "提取软件下载地址失败，是否进行手动下载？" is answered No
    FakeBrowser browser;
    DetachedProgramLauncher launcher;
    UpdateWindow update(UpdateEnvironment{online, dialogs, browser, launcher, scratch.file("run"), {}, {}});
    update.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&update));
    window = update.winId();
    auto* start = update.findChild<QPushButton*>(QString::fromUtf8(UpdateControls::startButton));
    const QRect buttonRect(start->mapTo(&update, QPoint(0, 0)), start->size());
    QTest::qWait(200);
    const QImage before = screenshot(window, scratch.file("before.png"));

    QTest::mouseClick(start, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return asked.load() && update.state() == UpdateState::Idle; }, 10000));
    drives.reset();

    ASSERT_FALSE(before.isNull());
    ASSERT_FALSE(duringWait.isNull());
    EXPECT_NE(before.copy(buttonRect), duringWait.copy(buttonRect)) << "准备中... was not on screen";
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "提取软件下载地址失败，是否进行手动下载？");
}
