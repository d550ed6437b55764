#include "platform/Browser.h"
#include "support/ScopedEnvironment.h"
#include "support/TempDir.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

// The desktop browser runs xdg-open, found on PATH; each test puts its own stand-in there.
class BrowserTest : public ::testing::Test {
protected:
    // An xdg-open that writes the address it got, waits, and ends with the status.
    void standIn(const std::string& wait, int status)
    {
        const auto script = bin.file("xdg-open");
        TempDir::write(script,
                       "#!/bin/sh\nprintf '%s' \"$1\" > '" + got.string() + "'\nsleep " + wait + "\nexit "
                           + std::to_string(status) + "\n");
        chmod(script.c_str(), 0755);
    }

    TempDir bin;
    std::filesystem::path got = bin.file("got");
    ScopedEnvironment path{"PATH", bin.path().string() + ":/usr/bin:/bin"};
    DesktopBrowser browser;
};

TEST_F(BrowserTest, AnOpenerThatFindsNoBrowserIsTold)
{
    struct Row {
        const char* what;
        const char* wait;
        int status;
        bool told;
    };
    const Row rows[] = {
        {"a browser took it", "0", 0, false},
        {"no browser", "0", 3, true},
        {"the action failed", "0", 4, true},
        // The verdict comes late; asking did not wait for it.
        {"no browser, slowly", "1.5", 3, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::filesystem::remove(got);
        standIn(row.wait, row.status);
        bool told = false;
        QElapsedTimer asking;
        asking.start();
        EXPECT_TRUE(browser.openUrl("http://www.example.cn/", [&] { told = true; }));
        EXPECT_LT(asking.elapsed(), 500);
        if (row.told) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return told; }, 5000));
        } else {
            ASSERT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(got); }, 5000));
            QTest::qWait(300);
            EXPECT_FALSE(told);
        }
    }
}

TEST_F(BrowserTest, TheFailureIsToldOnceEvenWhileTheTellingWaits)
{
    standIn("0", 3);
    int told = 0;
    // As a message box does, the telling runs an event loop of its own.
    ASSERT_TRUE(browser.openUrl("http://www.example.cn/", [&] {
        ++told;
        QTest::qWait(500);
    }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return told > 0; }, 5000));
    QTest::qWait(300);
    EXPECT_EQ(told, 1);
}

TEST_F(BrowserTest, WithoutXdgOpenTheFailureIsTold)
{
    // PATH without the stand-in, nor the system's xdg-open.
    path.set(bin.path().string());
    bool told = false;
    EXPECT_TRUE(browser.openUrl("http://www.example.cn/", [&] { told = true; }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return told; }, 5000));
}

TEST_F(BrowserTest, TheAddressReachesTheOpenerAsItIs)
{
    standIn("0", 0);
    const std::string address = "http://www.example.cn/?a=$(touch pwned)&b='c' \"d\";e`f`";
    ASSERT_TRUE(browser.openUrl(address));
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(got) && !TempDir::read(got).empty(); }, 5000));
    EXPECT_EQ(TempDir::read(got), address);
    EXPECT_FALSE(std::filesystem::exists("pwned"));
    EXPECT_FALSE(std::filesystem::exists(bin.file("pwned")));
}
