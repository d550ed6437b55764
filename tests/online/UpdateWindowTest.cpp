/*
 * Drives a real UpdateWindow against a loopback PackageHost. The host serves offered packages by
 * name, a download that breaks off, a slow one and one held silent. The fixture gives each test a
 * run directory holding an "old program" and an update history written with JSON escapes. Tests
 * click the start button and wait with settle(), which polls busy(), then check the caption, tab,
 * files, dialogs and the programs RecordingLauncher started. ShownHistoryTest checks the escape
 * handling of shownHistory on its own.
 */
#include "online/UpdateWindow.h"
#include "online/OnlineState.h"
#include "platform/ProgramLauncher.h"
#include "platform/QtDialogs.h"
#include "platform/TextCodec.h"
#include "support/CloudDriveStandIn.h"
#include "support/FakeDialogs.h"
#include "support/HeldDownload.h"
#include "support/LoopbackServer.h"
#include "support/RarWriter.h"
#include "support/TempDir.h"
#include "support/TestCertificates.h"

#include "online/ControlNames.h"
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace fs = std::filesystem;

namespace {

// The packages the download host offers, by path.
struct PackageHost {
    // All routes, and the held route set up by the held member beforehand, are in place before
    // start(), so no request can reach an unregistered path.
    PackageHost()
    {
        host.server().Get(R"(/files/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
            // Handlers run on server threads while tests call offer() from the main thread.
            const std::lock_guard lock(mutex);
            const auto found = packages.find(req.matches[1]);
            if (found == packages.end()) {
                // An unknown name answers 404, which the window reports as "不能打开该URL!".
                res.status = 404;
                return;
            }
            res.set_content(found->second, "application/octet-stream");
        });
        // Announces a megabyte, sends a little, and after a while hangs up.
        host.server().Get("/failing/pkg.rar", [](const httplib::Request&, httplib::Response& res) {
            // Announces 1 << 20 = 1048576 bytes but sends only one 2048-byte chunk. The next call
            // waits 600 ms and returns false, ending the connection far short of the announced
            // length.
            res.set_content_provider(1 << 20, "application/octet-stream",
                                     [](size_t offset, size_t, httplib::DataSink& sink) {
                                         if (offset > 0) {
                                             std::this_thread::sleep_for(std::chrono::milliseconds(600));
                                             return false;
                                         }
                                         return sink.write(std::string(2048, 'f').data(), 2048);
                                     });
        });
        // Sends 2048 bytes every 20 ms, so the full megabyte would take 512 chunks, about ten
        // seconds, leaving time to close mid-transfer.
        host.server().Get("/slow/pkg.rar", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(1 << 20, "application/octet-stream",
                                     [this](size_t, size_t, httplib::DataSink& sink) {
                                         std::this_thread::sleep_for(std::chrono::milliseconds(20));
                                         // Once stopSlow is set the provider returns false and the
                                         // transfer stops.
                                         return !stopSlow && sink.write(std::string(2048, 's').data(), 2048);
                                     });
        });
        host.start();
    }
    // The body runs before any member is destroyed, so a slow transfer still open ends its loop
    // before host goes away.
    ~PackageHost() { stopSlow = true; }

    std::mutex mutex;
    std::map<std::string, std::string> packages;
    std::atomic<bool> stopSlow{false};
    LoopbackServer host;
    // Declared after host so it is built from an existing server, and before the constructor body
    // calls start().
    HeldDownload held{host.server(), "/held/pkg.rar"};
};

// A share page that the service holds back until released.
struct HeldPage {
    // The test holds these flags through a shared_ptr, so the handler's copy keeps them alive for
    // as long as it runs.
    std::atomic<bool> arrived{false};
    std::atomic<bool> released{false};
};

// Starts a program by running it, as the real launcher does, and records what it was asked.
class RecordingLauncher final : public ProgramLauncher {
public:
    // Records the path first, so the test sees the request even when starting the program fails.
    bool startDetached(const fs::path& program) override
    {
        started.push_back(program);
        return real.startDetached(program);
    }
    std::vector<fs::path> started;
    DetachedProgramLauncher real;
};

class UpdateWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The old program lives at run()/langque, the file that an update overwrites or that
        // "删除旧版本" removes.
        fs::create_directories(run());
        TempDir::write(run() / "langque", "old program");
        // As the service writes it: a JSON string's escapes.
        online.UpdateHistory = gbk("1. 新的引擎\\r\\n2. 更快");
    }

    fs::path run() const { return dir.path() / "run"; }

    // DownloadLink is set before the window is built. The environment names run() as the run
    // directory and run()/langque as the old program.
    std::unique_ptr<UpdateWindow> open(const std::string& link)
    {
        online.DownloadLink = link;
        auto window = std::make_unique<UpdateWindow>(
            UpdateEnvironment{online, dialogs, browser, launcher, run(), run() / "langque", {}});
        window->show();
        return window;
    }

    // Looks a control up by object name; a misspelt name gives nullptr.
    template <typename T = QWidget>
    static T* control(UpdateWindow& window, const char* name)
    {
        return window.findChild<T*>(QString::fromUtf8(name));
    }
    static QString caption(UpdateWindow& window)
    {
        return control<QPushButton>(window, UpdateControls::startButton)->text();
    }

    // Lets the jobs (resolving, then downloading) run to their end and the window take in what they handed over.
    static void settle(UpdateWindow& window)
    {
        // Waits up to 2000 × 5 ms = 10 s for the jobs to finish, then runs the event loop five
        // more times so results posted back to the window are applied before the test reads them.
        for (int i = 0; i < 2000 && window.busy(); ++i)
            QTest::qWait(5);
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    static void click(UpdateWindow& window, const char* name)
    {
        QTest::mouseClick(control<QPushButton>(window, name), Qt::LeftButton);
    }

    std::string url(const std::string& name) { return server.host.url("/files/" + name); }
    void offer(const std::string& name, const std::string& bytes)
    {
        // Same lock as the /files handler, which may be serving from another thread.
        const std::lock_guard lock(server.mutex);
        server.packages[name] = bytes;
    }

    TempDir dir;
    PackageHost server;
    OnlineState online;
    FakeDialogs dialogs;
    FakeBrowser browser;
    RecordingLauncher launcher;
};

TEST_F(UpdateWindowTest, EveryControlWithItsCaption)
{
    auto window = open("http://127.0.0.1:9/x.rar");
    EXPECT_EQ(window->objectName(), QStringLiteral("更新窗口"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("在线更新"));
    EXPECT_EQ(window->size(), QSize(465, 342));
    EXPECT_TRUE(window->isModal());
    auto* tabs = control<QTabWidget>(*window, "选择夹1");
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("更新"));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("完毕"));
    EXPECT_EQ(tabs->currentIndex(), 0);
    // The escaped "\r\n" in UpdateHistory is shown as a real line break.
    EXPECT_EQ(control<QPlainTextEdit>(*window, UpdateControls::history)->toPlainText(),
              QStringLiteral("1. 新的引擎\n2. 更快"));
    const std::pair<const char*, const char*> labels[] = {
        {UpdateControls::speed, "下载速度：0 KB/S"},
        {UpdateControls::percent, "已完成：0%"},
        {UpdateControls::total, "总大小：0.00MB"},
        {UpdateControls::manualLink, "点击手动下载最新版"},
        {UpdateControls::doneLabel, "恭喜您，软件已更新完成！"},
    };
    for (const auto& [name, text] : labels) {
        SCOPED_TRACE(name);
        ASSERT_NE(control<QLabel>(*window, name), nullptr);
        EXPECT_EQ(control<QLabel>(*window, name)->text(), QString::fromUtf8(text));
    }
    auto* bar = control<QProgressBar>(*window, UpdateControls::bar);
    EXPECT_EQ(bar->minimum(), 0);
    // The bar runs 0..10000, not 0..100.
    EXPECT_EQ(bar->maximum(), 10000);
    EXPECT_EQ(caption(*window), QStringLiteral("开始更新(&U)"));
    EXPECT_EQ(control<QPushButton>(*window, UpdateControls::closeButton)->text(), QStringLiteral("关闭(&Q)"));
    EXPECT_TRUE(control<QCheckBox>(*window, UpdateControls::runNew)->isChecked());
    EXPECT_EQ(control<QCheckBox>(*window, UpdateControls::runNew)->text(), QStringLiteral("运行最新版本"));
    EXPECT_FALSE(control<QCheckBox>(*window, UpdateControls::deleteOld)->isChecked());
    EXPECT_EQ(control<QCheckBox>(*window, UpdateControls::deleteOld)->text(), QStringLiteral("删除旧版本"));
    auto* picture = control<QLabel>(*window, UpdateControls::picture);
    EXPECT_EQ(picture->size(), QSize(119, 240));
    EXPECT_FALSE(picture->pixmap().isNull());
}

TEST_F(UpdateWindowTest, RarPackageIsUnpackedAndTheNewProgramStarted)
{
    // Both RAR formats, 4 and 5, go through the same install and start.
    for (int version : {4, 5}) {
        SCOPED_TRACE(version);
        const fs::path marker = dir.path() / ("started" + std::to_string(version));
        // Folders in entry names are dropped: "bin/langque" lands at run()/langque and
        // "..\lib\libmsc.so" at run()/libmsc.so, so nothing is written outside the run directory.
        offer("langque.rar",
              rarArchive(version,
                         {{"bin/langque", "#!/bin/sh\necho yes > " + marker.string() + "\n"},
                          {"..\\lib\\libmsc.so", "library"}}));
        auto window = open(url("langque.rar"));
        click(*window, UpdateControls::startButton);
        // Straight after the click, resolving is shown with the start button disabled.
        EXPECT_EQ(caption(*window), QStringLiteral("准备中..."));
        EXPECT_FALSE(control<QPushButton>(*window, UpdateControls::startButton)->isEnabled());
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->state() != UpdateState::Resolving; }, 5000));
        // Leaving Resolving for Idle would mean resolution failed; here it must go on to the
        // download.
        EXPECT_NE(window->state(), UpdateState::Idle);
        settle(*window);
        EXPECT_EQ(caption(*window), QStringLiteral("更新完成"));
        EXPECT_TRUE(control<QPushButton>(*window, UpdateControls::startButton)->isEnabled());
        EXPECT_EQ(control<QTabWidget>(*window, "选择夹1")->currentIndex(), 1);
        EXPECT_EQ(control<QLabel>(*window, UpdateControls::percent)->text(), QStringLiteral("已完成：100%"));
        EXPECT_EQ(TempDir::read(run() / "libmsc.so"), "library");
        // Neither the temporary gx.tmp nor the downloaded package is left behind once unpacking
        // succeeds.
        EXPECT_FALSE(fs::exists(run() / "gx.tmp"));
        EXPECT_FALSE(fs::exists(run() / "langque.rar"));
        EXPECT_EQ(window->newProgramPath(), run() / "langque");
        EXPECT_TRUE(dialogs.messages.empty());

        // "运行最新版本" is ticked by default, so closing hands run()/langque to the launcher.
        click(*window, UpdateControls::closeButton);
        EXPECT_TRUE(window->endsProgram());
        EXPECT_FALSE(window->isVisible());
        ASSERT_EQ(launcher.started.size(), 1u);
        EXPECT_EQ(launcher.started[0], run() / "langque");
        // Polls up to 100 × 20 ms = 2 s for the marker the started script writes.
        for (int i = 0; i < 100 && !fs::exists(marker); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_TRUE(fs::exists(marker)); // the new program really ran
        // Cleared so the next RAR version again expects exactly one start.
        launcher.started.clear();
    }
}

TEST_F(UpdateWindowTest, DeleteOldVersionSparesAJustInstalledProgram)
{
    struct Row {
        const char* package;
        std::string bytes;
        bool oldRemains;
    };
    // A bare setup.exe becomes run()/setup.exe, so deleting the old program removes langque. A
    // package holding langque overwrites the old program, so delete-old must keep that file.
    const Row rows[] = {
        {"setup.exe", "#!/bin/sh\n", false}, // a new program of another name: the old one goes
        {"langque.rar", rar5Archive({{"langque", "#!/bin/sh\n"}}), true}, // the new program took the old one's name
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.package);
        // Rewritten for each row because the first row deletes it.
        TempDir::write(run() / "langque", "old program");
        offer(row.package, row.bytes);
        auto window = open(url(row.package));
        click(*window, UpdateControls::startButton);
        settle(*window);
        ASSERT_EQ(caption(*window), QStringLiteral("更新完成"));
        // The new program must have been given owner execute permission.
        EXPECT_TRUE((fs::status(window->newProgramPath()).permissions() & fs::perms::owner_exec) != fs::perms::none);
        control<QCheckBox>(*window, UpdateControls::runNew)->setChecked(false);
        control<QCheckBox>(*window, UpdateControls::deleteOld)->setChecked(true);
        click(*window, UpdateControls::closeButton);
        EXPECT_TRUE(window->endsProgram());
        EXPECT_TRUE(launcher.started.empty());
        EXPECT_EQ(fs::exists(run() / "langque"), row.oldRemains);
        EXPECT_TRUE(fs::exists(window->newProgramPath()));
    }
}

// An installed copy updates into the user's directory, made when missing, and the installed program
// stays the package's: "删除旧版本" is not offered, and does nothing even when ticked.
TEST_F(UpdateWindowTest, AnInstalledCopyUpdatesIntoADirectoryOfTheUsersAndKeepsTheInstalledProgram)
{
    const fs::path installed = dir.path() / "usr" / "bin" / "langque";
    fs::create_directories(installed.parent_path());
    TempDir::write(installed, "installed program");
    const fs::path user = dir.path() / "home" / ".config" / "langque";
    offer("setup.exe", "#!/bin/sh\n");
    online.DownloadLink = url("setup.exe");
    // The old-program path is left empty, and the run directory is in the user's home and does not
    // exist yet; the update must create it.
    UpdateWindow window(UpdateEnvironment{online, dialogs, browser, launcher, user, {}, {}});
    window.show();
    click(window, UpdateControls::startButton);
    settle(window);
    ASSERT_EQ(caption(window), QStringLiteral("更新完成"));
    EXPECT_EQ(window.newProgramPath(), user / "setup.exe");
    auto* deleteOld = control<QCheckBox>(window, UpdateControls::deleteOld);
    EXPECT_FALSE(deleteOld->isEnabled());
    deleteOld->setChecked(true);
    control<QCheckBox>(window, UpdateControls::runNew)->setChecked(false);
    click(window, UpdateControls::closeButton);
    EXPECT_TRUE(window.endsProgram());
    EXPECT_EQ(TempDir::read(installed), "installed program");
    // The installed program's folder still holds just that one file: nothing was added beside it
    // and it was not deleted.
    EXPECT_EQ(std::distance(fs::directory_iterator(installed.parent_path()), fs::directory_iterator()), 1);
}

TEST_F(UpdateWindowTest, CapitalRarIsNeitherUnpackedNorStarted)
{
    // The suffix check is case-sensitive. A ".RAR" file is treated as a plain program, kept as
    // downloaded, not unpacked, and not started.
    offer("langque.RAR", rar5Archive({{"langque2", "x"}}));
    auto window = open(url("langque.RAR"));
    click(*window, UpdateControls::startButton);
    settle(*window);
    EXPECT_EQ(caption(*window), QStringLiteral("更新完成"));
    EXPECT_TRUE(fs::exists(run() / "langque.RAR"));
    EXPECT_FALSE(fs::exists(run() / "langque2"));
    click(*window, UpdateControls::closeButton);
    EXPECT_TRUE(launcher.started.empty());
}

TEST_F(UpdateWindowTest, FailuresAreToldAndEndTheProgram)
{
    struct Row {
        const char* name;
        std::string link;
        std::string sha256;
        std::string message;
    };
    // Only the RAR signature followed by junk, so opening the archive fails.
    offer("broken.rar", "Rar!\x1a\x07\x01\x00 broken");
    offer("setup.exe", "#!/bin/sh\n");
    // A stored entry whose data differs from its CRC-32: the archive library would unpack it unchecked.
    std::string badData = rar5Archive({{"langque", "#!/bin/sh\n"}, {"libmsc.so", std::string(4000, 'l')}});
    // Flips one byte inside the stored 4000-byte entry, so its CRC-32 no longer matches.
    badData[badData.find(std::string(4000, 'l')) + 100] = 'X';
    offer("badcrc.rar", badData);
    const std::string unpackFailed = "更新包解压失败，请手动解压：";
    // A missing file answers 404. The two archives fail unpacking, and the message names their
    // path. Sixty-four 'a' is a well-formed SHA-256 that setup.exe does not match.
    const Row rows[] = {
        {"no such file", url("missing.rar"), "", "不能打开该URL!"},
        {"corrupt archive", url("broken.rar"), "", unpackFailed + (run() / "broken.rar").string()},
        {"data that fails its CRC", url("badcrc.rar"), "", unpackFailed + (run() / "badcrc.rar").string()},
        {"checksum", url("setup.exe"), std::string(64, 'a'), "更新包校验失败!"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Cleared for each row, because each row must show exactly one message.
        dialogs.messages.clear();
        // An empty sha256 skips the check: the archive rows reach unpacking rather than failing
        // here.
        online.productInfo.sha256 = row.sha256;
        auto window = open(row.link);
        click(*window, UpdateControls::startButton);
        settle(*window);
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].text, row.message);
        EXPECT_EQ(dialogs.messages[0].buttons, BoxButtons::Ok);
        EXPECT_EQ(dialogs.messages[0].icon, BoxIcon::Warning);
        EXPECT_TRUE(window->endsProgram());
        EXPECT_FALSE(window->isVisible());
        // The done tab is never shown after a failure.
        EXPECT_NE(control<QTabWidget>(*window, "选择夹1")->currentIndex(), 1);
    }
    EXPECT_TRUE(fs::exists(run() / "broken.rar")); // kept for unpacking by hand
    EXPECT_TRUE(fs::exists(run() / "badcrc.rar"));
    // The first entry of badcrc.rar is good, but run()/langque keeps "old program". A bad entry
    // anywhere stops the whole archive from being installed.
    EXPECT_EQ(TempDir::read(run() / "langque"), "old program"); // nothing of it installed
    EXPECT_FALSE(fs::exists(run() / "libmsc.so"));
}

// A package named in Chinese (the name held as GBK) lands under its UTF-8 name, and the program it
// holds is found and started.
TEST_F(UpdateWindowTest, AChineseNamedPackageIsInstalledAndItsProgramStarted)
{
    const fs::path marker = dir.path() / "started";
    // The host stores the package under its UTF-8 name, and the link reaches it through UTF-8
    // percent escapes.
    offer("朗雀语音.rar", rar5Archive({{"朗雀语音", "#!/bin/sh\necho yes > " + marker.string() + "\n"}}));
    auto window = open(server.host.url("/files/%E6%9C%97%E9%9B%80%E8%AF%AD%E9%9F%B3.rar"));
    click(*window, UpdateControls::startButton);
    settle(*window);
    ASSERT_EQ(window->state(), UpdateState::Done);
    // The name is kept in the state as GBK, while the file on disk and the program path use UTF-8.
    EXPECT_EQ(online.PackageFileName, gbk("朗雀语音.rar"));
    EXPECT_EQ(window->newProgramPath(), run() / "朗雀语音");
    click(*window, UpdateControls::closeButton);
    ASSERT_EQ(launcher.started.size(), 1u);
    EXPECT_EQ(launcher.started[0], run() / "朗雀语音");
    EXPECT_TRUE(QTest::qWaitFor([&] { return fs::exists(marker); }, 2000));
}

// What the install left in the package (a junction named like the library) is told; the file of that
// name keeps its contents.
TEST_F(UpdateWindowTest, EntriesLeftInThePackageAreTold)
{
    TempDir::write(run() / "libmsc.so", "good library");
    // The second entry is a junction named libmsc.so. It is skipped, so the existing file keeps
    // "good library".
    offer("langque.rar", rar5Archive({{"langque", "#!/bin/sh\n"}, {"libmsc.so", "langque", RarEntry::Kind::Junction}}));
    auto window = open(url("langque.rar"));
    click(*window, UpdateControls::startButton);
    settle(*window);
    ASSERT_EQ(window->state(), UpdateState::Done);
    EXPECT_EQ(TempDir::read(run() / "libmsc.so"), "good library");
    ASSERT_EQ(dialogs.messages.size(), 1u);
    // The skipped entry names follow the message text after "\r\n".
    EXPECT_EQ(dialogs.messages[0].text, "更新包中的以下条目不是普通文件或名称无效，未解压：\r\nlibmsc.so");
    EXPECT_EQ(dialogs.messages[0].icon, BoxIcon::Information);
}

// Resolving a share link runs off the window's thread: while the service holds its answer the window
// takes events (it is painted, a timer fires) and can be closed at once, which drops the request.
TEST_F(UpdateWindowTest, TheWindowStaysResponsiveWhileAShareLinkIsResolved)
{
    CloudDriveStandIn& drives = CloudDriveStandIn::instance();
    drives.reset();
    // Shared with the handler, which may still be running on a server thread after the test has
    // moved on.
    auto held = std::make_shared<HeldPage>();
    drives.on("GET", "www.lanzous.com", "/held", [held](const httplib::Request&, httplib::Response& response) {
        held->arrived = true;
        // Holds the answer up to 500 × 10 ms = 5 s unless released, so the handler ends even if
        // the test fails early.
        for (int i = 0; i < 500 && !held->released; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        response.set_content("<html>gone</html>", "text/html");
    });
    auto window = open("https://www.lanzous.com/held");
    const auto clicked = std::chrono::steady_clock::now();
    click(*window, UpdateControls::startButton);
    // The click returns within 500 ms, so resolving does not block on the held reply.
    EXPECT_LT(std::chrono::steady_clock::now() - clicked, std::chrono::milliseconds(500));
    EXPECT_EQ(caption(*window), QStringLiteral("准备中..."));
    EXPECT_FALSE(control<QPushButton>(*window, UpdateControls::startButton)->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return held->arrived.load(); }, 5000));

    bool fired = false;
    // A timer firing while the reply is held shows that the window's event loop keeps running.
    QTimer::singleShot(50, [&fired] { fired = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return fired; }, 1000));
    EXPECT_EQ(window->state(), UpdateState::Resolving);

    // Closing asks as during a download; OK ends the resolution at once.
    dialogs.questionAnswers = {true};
    const auto closing = std::chrono::steady_clock::now();
    // Escape closes the window just as the close button does, so the exit question is asked during
    // resolving as well.
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_LT(std::chrono::steady_clock::now() - closing, std::chrono::milliseconds(1500));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "软件正在更新，是否确认退出？");
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(window->endsProgram());
    // busy() is false right after the close, so the held request is dropped rather than waited
    // for.
    EXPECT_FALSE(window->busy());
    // Released and reset so the handler thread finishes and later tests start with no routes.
    held->released = true;
    drives.reset();
}

// The exit question closes with the window it asks about: when the download fails while it is open,
// the failure is told and no question is left on the screen.
TEST_F(UpdateWindowTest, TheExitQuestionGoesWhenAFailedDownloadEndsTheWindow)
{
    // Real message boxes are used here, because the test needs the question still on screen when
    // the failure arrives.
    QtDialogs real;
    UpdateEnvironment environment{online, real, browser, launcher, run(), run() / "langque", {}};
    online.DownloadLink = server.host.url("/failing/pkg.rar");
    UpdateWindow window(environment);
    window.show();
    click(window, UpdateControls::startButton);
    // Waits until the first chunk has reached gx.tmp, so the host's break comes while the question
    // is open.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.downloadRunning() && fs::exists(run() / "gx.tmp"); }, 5000));

    // Acts on the boxes as they come: the failure's box is read and answered; a question still open
    // after the window went is noted, and closed so that the test ends.
    std::vector<QString> shown;
    bool questionLeft = false;
    QTimer watcher;
    // Every 20 ms it records each visible box's text once and answers the read-error box with OK.
    // Any box still shown after the window has gone counts as left behind and is cancelled, so the
    // test cannot hang.
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (box == nullptr || !box->isVisible())
                continue;
            if (std::find(shown.begin(), shown.end(), box->text()) == shown.end())
                shown.push_back(box->text());
            if (box->text() == QStringLiteral("读文件出错!")) {
                box->button(QMessageBox::Ok)->click();
            } else if (!window.isVisible()) {
                questionLeft = true;
                box->button(QMessageBox::Cancel)->click();
            }
        }
    });
    watcher.start(20);
    // Blocks in the question's own event loop. The watcher keeps running meanwhile, and the break
    // in the download arrives during that time.
    click(window, UpdateControls::closeButton); // the question; the host breaks off the download while it is open
    watcher.stop();
    // The question must be seen first, and then the read error.
    EXPECT_EQ(shown,
              (std::vector<QString>{QStringLiteral("软件正在更新，是否确认退出？"), QStringLiteral("读文件出错!")}));
    EXPECT_FALSE(questionLeft);
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(window.endsProgram());
}

TEST_F(UpdateWindowTest, UnwritableRunDirectory)
{
    // A plain file used as the run directory means no local file can be created there.
    TempDir::write(dir.file("plain"), "x");
    offer("setup.exe", "#!/bin/sh\n");
    online.DownloadLink = url("setup.exe");
    UpdateWindow window(
        UpdateEnvironment{online, dialogs, browser, launcher, dir.file("plain"), run() / "langque", {}});
    window.show();
    click(window, UpdateControls::startButton);
    settle(window);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "不能打开本地的文件!");
    EXPECT_TRUE(window.endsProgram());
}

TEST_F(UpdateWindowTest, ClosingDuringTheDownloadAsksFirst)
{
    auto window = open(server.host.url("/slow/pkg.rar"));
    click(*window, UpdateControls::startButton);
    auto* percent = control<QLabel>(*window, UpdateControls::percent);
    // Waits up to 200 × 10 ms for progress or gx.tmp, so the close comes while the transfer is
    // running.
    for (int i = 0; i < 200 && percent->text() == QStringLiteral("已完成：0%") && !fs::exists(run() / "gx.tmp"); ++i) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(window->downloadRunning());

    // Cancel: the download goes on.
    dialogs.questionAnswers = {false};
    // Cancel keeps the window open and the download running.
    click(*window, UpdateControls::closeButton);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "软件正在更新，是否确认退出？");
    EXPECT_EQ(dialogs.messages[0].caption, "询问");
    EXPECT_EQ(dialogs.messages[0].buttons, BoxButtons::OkCancel);
    EXPECT_EQ(dialogs.messages[0].icon, BoxIcon::Question);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->downloadRunning());

    // OK, through the window's own close button: the transfer ends and leaves nothing behind.
    dialogs.questionAnswers = {true};
    const auto start = std::chrono::steady_clock::now();
    // close() goes through the window's close event, which asks the question again.
    window->close();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    // Two messages in all: both questions, and no error box.
    EXPECT_EQ(dialogs.messages.size(), 2u);
    EXPECT_FALSE(window->downloadRunning());
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(window->endsProgram());
    // The partial gx.tmp is removed when the transfer ends, and the old program stays.
    EXPECT_FALSE(fs::exists(run() / "gx.tmp"));
    EXPECT_TRUE(fs::exists(run() / "langque"));
}

TEST_F(UpdateWindowTest, ClosingWhileTheHostSendsNothingIsPromptAndDropsTheTransfer)
{
    auto window = open(server.host.url("/held/pkg.rar"));
    click(*window, UpdateControls::startButton);
    // arrived() means the request reached the held route, which then sends nothing.
    ASSERT_TRUE(QTest::qWaitFor([this] { return server.held.arrived(); }, 5000));
    QTest::qWait(100);
    ASSERT_TRUE(window->downloadRunning());

    dialogs.questionAnswers = {true};
    const auto start = std::chrono::steady_clock::now();
    window->close();
    // Close returns within 500 ms even though the host is silent.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    EXPECT_FALSE(window->downloadRunning());
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(fs::exists(run() / "gx.tmp"));
    // The host sees the connection dropped within 2 s.
    EXPECT_TRUE(QTest::qWaitFor([this] { return server.held.dropped(); }, 2000));
}

TEST_F(UpdateWindowTest, WaysOut)
{
    {
        // Before the update starts, closing ends the program at once.
        auto window = open(url("x.rar"));
        // Before the start button is pressed there is nothing to stop, so no question is asked.
        click(*window, UpdateControls::closeButton);
        EXPECT_TRUE(window->endsProgram());
        EXPECT_FALSE(window->isVisible());
        EXPECT_TRUE(dialogs.messages.empty());
    }
    {
        // Escape counts as closing.
        auto window = open(url("x.rar"));
        QTest::keyClick(window.get(), Qt::Key_Escape);
        EXPECT_TRUE(window->endsProgram());
        EXPECT_FALSE(window->isVisible());
    }
    {
        // A double-click on the picture without Ctrl does nothing; with Ctrl the window closes and start-up goes on.
        auto window = open(url("x.rar"));
        auto* picture = control<QLabel>(*window, UpdateControls::picture);
        QTest::mouseDClick(picture, Qt::LeftButton);
        EXPECT_TRUE(window->isVisible());
        // With Ctrl held, the window hides but endsProgram() stays false, so start-up goes on.
        QTest::mouseDClick(picture, Qt::LeftButton, Qt::ControlModifier);
        EXPECT_FALSE(window->isVisible());
        EXPECT_FALSE(window->endsProgram());
    }
}

TEST_F(UpdateWindowTest, ResolutionFailureLeavesTheWindowIdle)
{
    // "download" fails the name rule. Answering yes opens the browser once, and the window goes
    // back to its idle caption.
    auto window = open(server.host.url("/files/download"));
    dialogs.questionAnswers = {true};
    click(*window, UpdateControls::startButton);
    settle(*window);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "获取软件文件名失败，是否进行手动下载？");
    EXPECT_EQ(caption(*window), QStringLiteral("开始更新(&U)"));
    EXPECT_TRUE(control<QPushButton>(*window, UpdateControls::startButton)->isEnabled());
    EXPECT_FALSE(window->downloadRunning());
    EXPECT_EQ(browser.opened.size(), 1u);

    // The label opens the manual download off the window's thread.
    online.DownloadLink = "http://pan.baidu.com/s/1x#abcd";
    QTest::mouseClick(control<QLabel>(*window, UpdateControls::manualLink), Qt::LeftButton);
    // Destroying the window waits for the opener thread, so the browser record is complete before
    // it is read.
    window.reset(); // joins the opener
    ASSERT_EQ(browser.opened.size(), 2u);
    EXPECT_EQ(browser.opened[1], "http://pan.baidu.com/s/1x#密码:abcd");
}

} // namespace

TEST(ShownHistoryTest, EscapesBecomeWhatTheyStandFor)
{
    struct Row {
        const char* history;
        const char* shown;
    };
    const Row rows[] = {
        {"1.修复\\r\\n2.新增\\n3.更快", "1.修复\n2.新增\n3.更快"},
        {"真的\r\n换行", "真的\n换行"},
        {"列\\t表 \\\"引号\\\" 斜杠\\/ 反斜杠\\\\n", "列\t表 \"引号\" 斜杠/ 反斜杠\\n"},
        {"\\u4f60\\u597D\\u0000!", "你好!"},
        // Not escapes: kept as written.
        {"\\x41 \\u12 \\u12g4 尾\\", "\\x41 \\u12 \\u12g4 尾\\"},
        // 乗 is 81 5C in GBK, its second byte a backslash: before an "n" it stays 乗 and an "n".
        {"乗n", "乗n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.history);
        // Each input is converted to GBK first, as UpdateHistory holds it, and the result is
        // compared with the UTF-8 expectation.
        EXPECT_EQ(shownHistory(gbk(row.history)), QString::fromUtf8(row.shown));
    }
}
