/*
 * Tests WebVoiceRoute, which sends the view's text to a host's /gettts, stores the answer in
 * state.webAudio, writes it to tmp.mp3 inside a private directory under a given temporary
 * directory, and drives the player through alias commands. The fixture holds a TtsServer on
 * loopback that records the last request's target and headers, along with recording view, media
 * and sound objects. speak() presses start and runs the Qt event loop until the route stops
 * waiting. The tests cover request encoding and headers, each failure status, cancellation,
 * hostile or full temporary directories, odd path names and the removal of directories that killed
 * programs left behind.
 */
#include "speech/WebVoiceRoute.h"

#include "net/HttpRequest.h"
#include "platform/SystemPaths.h"
#include "speech/SpeechState.h"
#include "support/FakeSynthesisView.h"
#include "support/LoopbackServer.h"
#include "support/RecordingPlayers.h"
#include "support/ScopedEnvironment.h"
#include "support/SmallFileSystem.h"
#include "support/TempDir.h"

#include "support/RawHttpServer.h"

#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// A translation host on 127.0.0.1 that answers /gettts as the test says and keeps the last request.
class TtsServer {
public:
    // The handler reads these on every request, so a test sets them before its next press.
    std::string contentType = "audio/mpeg";
    std::string body = "ID3\x03 fake mp3 bytes";

    TtsServer()
    {
        // The handler runs on the server's thread, so what it records goes under mutex_ and the
        // test thread reads it back through target() and header().
        loopback_.server().Get("/gettts", [this](const httplib::Request& request, httplib::Response& response) {
            std::lock_guard lock(mutex_);
            lastTarget_ = request.target;
            lastHeaders_ = request.headers;
            response.set_content(body, contentType.c_str());
        });
        // Started in the constructor, so host() already names a listening address when the fixture
        // builds a route.
        loopback_.start();
    }
    void stop() { loopback_.stop(); }

    std::string host() const { return loopback_.host(); }
    std::string target()
    {
        std::lock_guard lock(mutex_);
        return lastTarget_;
    }
    // Gives "" for a header the request lacked, so a missing header shows up as a plain mismatch.
    std::string header(const std::string& name)
    {
        std::lock_guard lock(mutex_);
        const auto found = lastHeaders_.find(name);
        return found == lastHeaders_.end() ? "" : found->second;
    }

private:
    std::mutex mutex_;
    std::string lastTarget_;
    httplib::Headers lastHeaders_;
    LoopbackServer loopback_; // last: stopped before the fields its handler uses go
};

} // namespace

class WebVoiceRouteTest : public ::testing::Test {
protected:
    WebVoiceRouteTest()
    {
        // voiceIndex 1 picks 中文, whose code zh becomes lan=zh in the query.
        view.settings.engineType = {3, gbk("多语言语音引擎")};
        view.voices = {{gbk("德语"), "de"}, {gbk("中文"), "zh"}};
        view.settings.voiceIndex = {1, gbk("中文")};
        // The text is held as GBK, yet the query carries it as UTF-8: 你好 a goes out as
        // %E4%BD%A0%E5%A5%BD%20a.
        view.text = gbk("你好 a");
    }
    // One press of the start button, and the wait for its answer.
    void speak(WebVoiceRoute& web)
    {
        web.SynthesizeViaWeb();
        // qWaitFor processes Qt events while it polls, so an answer delivered through the event
        // loop can land; the limit is 10 s.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !web.waiting(); }, 10000));
    }
    // Builds a fresh route with a sound output over the given directory, for tests that need only
    // one press.
    void speak(const std::filesystem::path& directory)
    {
        WebVoiceRoute web(state, view, media, server.host(), directory, &sound);
        speak(web);
    }
    std::vector<std::string> commands() const { return media.commands; }

    TtsServer server;
    TempDir tmp;
    SpeechState state;
    FakeSynthesisView view;
    RecordingMediaCommands media;
    FakeSoundOutput sound;
};

TEST_F(WebVoiceRouteTest, SendsTheRequestAndPlaysTheAnswerUnderItsAlias)
{
    WebVoiceRoute web(state, view, media, server.host(), tmp.path());
    speak(web);

    // spd=5 comes from the default speed setting.
    EXPECT_EQ(server.target(), "/gettts?lan=zh&text=%E4%BD%A0%E5%A5%BD%20a&spd=5&source=web");
    EXPECT_EQ(server.header("Connection"), "keep-alive");
    EXPECT_EQ(server.header("Accept-Encoding"), "identity;q=1, *;q=0");
    EXPECT_EQ(server.header("Referer"), "https://" + server.host() + "/");
    EXPECT_EQ(server.header("Accept-Language"), "zh-CN,zh;q=0.8");
    EXPECT_EQ(server.header("Range"), "bytes=0-2015");
    EXPECT_EQ(server.header("User-Agent"), userAgentText(UserAgent::WebVoice));

    EXPECT_EQ(state.webAudio, server.body);
    const std::filesystem::path file = web.temporaryFile();
    // Two parents up: the file sits in a private subdirectory of tmp, not in tmp itself.
    EXPECT_EQ(file.parent_path().parent_path(), tmp.path());
    EXPECT_EQ(file.filename(), "tmp.mp3");
    EXPECT_EQ(TempDir::read(file), server.body);
    // The alias is closed before the open, so a file from an earlier press is released before
    // tmp.mp3 is opened again.
    EXPECT_EQ(commands(), (std::vector<std::string>{"close 77", "open \"" + file.string() + "\" alias 77", "play 77"}));
    EXPECT_EQ(view.log, (std::vector<std::string>{"status 正在合成语音,请稍候...", "status 文本已合成..."}));

    // The second press closes the first answer before it asks again; 最慢 is speed 3.
    media.commands.clear();
    view.settings.speed = {0, gbk("最慢")};
    view.text = gbk("第二\r\n/_~");
    speak(web);
    // Every character that is not alphanumeric is escaped, even _ and ~: \r\n becomes %0D%0A and
    // /_~ becomes %2F%5F%7E.
    EXPECT_EQ(server.target(), "/gettts?lan=zh&text=%E7%AC%AC%E4%BA%8C%0D%0A%2F%5F%7E&spd=3&source=web");
    ASSERT_FALSE(media.commands.empty());
    EXPECT_EQ(media.commands.front(), "close 77");
}

TEST_F(WebVoiceRouteTest, AnswersThatAreNoSpeechShowTheFailureAndPlayNothing)
{
    struct Row {
        const char* name;
        const char* contentType;
        std::string body;
    };
    // One row has a non-audio content type; the other has an audio type whose body is an error
    // object.
    const Row rows[] = {
        {"no audio content type", "text/html", "<html>busy</html>"},
        {"an error body", "audio/mpeg", "{\"err_msg\":\"bad text\"}"},
    };
    WebVoiceRoute web(state, view, media, server.host(), tmp.path(), &sound);
    // The first, good press leaves "older answer" in tmp.mp3, so each failing row can show that
    // the file was not overwritten.
    server.body = "older answer";
    speak(web);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        server.contentType = row.contentType;
        server.body = row.body;
        media.commands.clear();
        view.log.clear();
        speak(web);
        EXPECT_EQ(view.log,
                  (std::vector<std::string>{"status 正在合成语音,请稍候...", "status 文本合成失败，请重新输入..."}));
        // Only the close: a rejected answer never reaches open or play.
        EXPECT_EQ(commands(), std::vector<std::string>{"close 77"});
        EXPECT_EQ(state.webAudio, row.body); // kept whatever it holds, for the save button
        EXPECT_EQ(TempDir::read(web.temporaryFile()), "older answer");
    }
}

TEST_F(WebVoiceRouteTest, AnUnwritableTemporaryFileIsAFailure)
{
    // The answer arrives but tmp.mp3 cannot be created: a directory under a regular file.
    TempDir::write(tmp.file("plain"), "x");
    // The temporary directory given is a regular file, so the private directory for tmp.mp3 cannot
    // be made beneath it.
    speak(tmp.file("plain"));
    EXPECT_EQ(view.log.back(), "status 文本合成失败，请重新输入...");
    EXPECT_EQ(commands(), std::vector<std::string>{"close 77"});
}

TEST_F(WebVoiceRouteTest, AHostThatCannotBeReachedOrGivesNoAnswerIsToldAsSuch)
{
    // Answering with an empty string closes the connection without a reply, which must give a
    // different status from failing to connect.
    RawHttpServer hangsUp([](const RawRequest&) { return std::string(); });
    struct Row {
        const char* name;
        std::string host;
        const char* status;
    };
    // closedPort() is a port nothing listens on, and names under .invalid never resolve; both of
    // these count as unreachable.
    const Row rows[] = {
        {"refused", "127.0.0.1:" + std::to_string(closedPort()), "status 无法连接语音服务器，请检查网络"},
        {"unknown name", "no-such-host.invalid", "status 无法连接语音服务器，请检查网络"},
        {"closed without an answer", "127.0.0.1:" + std::to_string(hangsUp.port()),
         "status 语音服务器没有应答，请稍后再试"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        state.webAudio = "earlier answer";
        view.log.clear();
        media.commands.clear();
        WebVoiceRoute web(state, view, media, row.host, tmp.path());
        speak(web);
        EXPECT_EQ(view.log, (std::vector<std::string>{"status 正在合成语音,请稍候...", row.status}));
        // A failed connection empties webAudio, while an answer that is not speech leaves its body
        // there.
        EXPECT_TRUE(state.webAudio.empty()); // what came back, as after any failed request
        EXPECT_EQ(commands(), std::vector<std::string>{"close 77"});
    }
}

TEST_F(WebVoiceRouteTest, TheWaitForAHostThatNeverAnswersReturnsAtOnceAndIsWithdrawnAtOnce)
{
    // Takes the request and never says a word, until the test ends.
    RawHttpServer mute([&](const RawRequest&) {
        mute.pause(60s);
        return std::string();
    });
    state.webAudio = "earlier answer";
    WebVoiceRoute web(state, view, media, "127.0.0.1:" + std::to_string(mute.port()), tmp.path());
    const auto pressed = std::chrono::steady_clock::now();
    web.SynthesizeViaWeb();
    // The press must not block: it returns within 50 ms while the request is still in flight.
    EXPECT_LT(std::chrono::steady_clock::now() - pressed, 50ms);
    // Waits until the server really holds the request, so the cancel has to withdraw a live one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return mute.requests().size() == 1; }, 5000));
    EXPECT_TRUE(web.waiting());

    const auto stopped = std::chrono::steady_clock::now();
    // The cancel must return within 200 ms rather than wait out the server's 60 s pause.
    EXPECT_TRUE(web.CancelWait());
    EXPECT_LT(std::chrono::steady_clock::now() - stopped, 200ms);
    EXPECT_FALSE(web.waiting());
    // The pause lets any late callback run, so the log proves that nothing arrives after the
    // withdrawal.
    QTest::qWait(100);
    EXPECT_EQ(view.log, (std::vector<std::string>{"status 正在合成语音,请稍候...", "status 已取消合成"}));
    EXPECT_EQ(state.webAudio, "earlier answer");
    EXPECT_EQ(commands(), std::vector<std::string>{"close 77"});
    EXPECT_FALSE(web.CancelWait()) << "nothing is waiting any more";
    // The background request must finish within 500 ms of the withdrawal rather than linger while
    // the server keeps pausing.
    EXPECT_TRUE(HttpEngine::waitForWorkers(500ms)) << "the request outlived its withdrawal";
}

TEST_F(WebVoiceRouteTest, WithoutASoundOutputTheAnswerIsKeptAndTheStatusSaysSo)
{
    // With no output device the file is still opened and played and the answer kept; only the
    // status changes.
    sound.present = false;
    speak(tmp.path());
    EXPECT_EQ(view.log.back(), "status 没有声音输出设备，可保存语音");
    EXPECT_EQ(state.webAudio, server.body);
    EXPECT_EQ(media.commands.back(), "play 77");
}

// The temporary directory is everyone's: whatever another account left or planted at tmp.mp3 there
// (its own file in a sticky directory, a directory, a named pipe, a link) neither blocks the speech
// nor is touched; tmp.mp3 lives in a directory of this program's own, which goes when the route does.
TEST_F(WebVoiceRouteTest, WhatOthersLeaveInTheTemporaryDirectoryBlocksNothingAndTmpMp3GoesAtExit)
{
    // World-writable with the sticky bit, like a shared temporary directory.
    ASSERT_EQ(::chmod(tmp.path().c_str(), 01777), 0);
    TempDir elsewhere;
    const auto victim = elsewhere.file("victim");
    TempDir::write(victim, "someone's file");
    struct Row {
        const char* name;
        std::function<void(const std::filesystem::path&)> plant;
    };
    const Row rows[] = {
        {"another user's tmp.mp3",
         [](const std::filesystem::path& at) {
             TempDir::write(at, "theirs");
             ::chmod(at.c_str(), 0600);
             // Giving the file to another account needs that privilege, so this row fails where
             // the test lacks it.
             ASSERT_EQ(::chown(at.c_str(), 65534, 65534), 0);
         }},
        {"a directory", [](const std::filesystem::path& at) { std::filesystem::create_directory(at); }},
        {"a named pipe", [](const std::filesystem::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0666), 0); }},
        {"a link to someone's file",
         [&](const std::filesystem::path& at) { std::filesystem::create_symlink(victim, at); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto planted = tmp.file("tmp.mp3");
        // Clears what the previous row planted; remove_all removes a link itself, not the file it
        // points to.
        std::filesystem::remove_all(planted);
        row.plant(planted);
        const auto kind = std::filesystem::symlink_status(planted).type();
        std::filesystem::path file;
        {
            WebVoiceRoute web(state, view, media, server.host(), tmp.path(), &sound);
            speak(web);
            EXPECT_EQ(view.log.back(), "status 文本已合成...");
            file = web.temporaryFile();
            EXPECT_EQ(TempDir::read(file), server.body);
            struct stat status {};
            ASSERT_EQ(::lstat(file.parent_path().c_str(), &status), 0);
            EXPECT_TRUE(S_ISDIR(status.st_mode));
            // The directory is 0700 and the file 0600, open to this account alone.
            EXPECT_EQ(status.st_mode & 0777, 0700u);
            ASSERT_EQ(::lstat(file.c_str(), &status), 0);
            EXPECT_EQ(status.st_mode & 0777, 0600u);
        }
        EXPECT_FALSE(std::filesystem::exists(file.parent_path())) << "removed with the route, at exit";
        EXPECT_EQ(std::filesystem::symlink_status(planted).type(), kind);
    }
    EXPECT_EQ(TempDir::read(victim), "someone's file");
    // Only what was planted is left.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tmp.path()), std::filesystem::directory_iterator()), 1);
}

// A private directory that a killed program left is removed when the next one is made; one still in use,
// or another user's, is not.
TEST_F(WebVoiceRouteTest, PrivateDirectoriesOfKilledProgramsAreRemovedOthersStay)
{
    // Sets access and modification times a minute back on the entry itself, without following a
    // link.
    const auto longAgo = [](const std::filesystem::path& path) {
        const struct timespec times[2] = {{::time(nullptr) - 60, 0}, {::time(nullptr) - 60, 0}};
        ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
    };
    // Each directory is made 0700, like the route's own, and holds a tmp.mp3.
    const auto make = [&](const char* name) {
        const auto dir = tmp.file(name);
        std::filesystem::create_directory(dir);
        ::chmod(dir.c_str(), 0700);
        TempDir::write(dir / "tmp.mp3", "left behind");
        longAgo(dir);
        return dir;
    };
    const auto killed = make("langque-Killed");
    const auto inUse = make("langque-InUse1");
    const auto theirs = make("langque-Theirs");
    ASSERT_EQ(::chown(theirs.c_str(), 65534, 65534), 0);
    const auto notOurs = make("langque-ab"); // no name this program makes
    // An exclusive flock on inUse is held through the press and released only afterwards.
    const int lock = ::open(inUse.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);

    WebVoiceRoute web(state, view, media, server.host(), tmp.path(), &sound);
    speak(web);
    ::close(lock);
    // Only the directory with this program's naming, this account as owner and no lock is removed.
    EXPECT_FALSE(std::filesystem::exists(killed));
    EXPECT_TRUE(std::filesystem::exists(inUse / "tmp.mp3"));
    EXPECT_TRUE(std::filesystem::exists(theirs / "tmp.mp3"));
    EXPECT_TRUE(std::filesystem::exists(notOurs / "tmp.mp3"));
}

TEST_F(WebVoiceRouteTest, AFullDiskPlaysNothingAndKeepsTheLastAnswer)
{
    SmallFileSystem disk(64);
    if (!disk.mounted())
        GTEST_SKIP() << "no tmpfs can be mounted here";
    WebVoiceRoute web(state, view, media, server.host(), disk.path(), &sound);
    server.body = "ID3 older answer";
    speak(web);
    ASSERT_EQ(view.log.back(), "status 文本已合成...");
    // After fill there is no room left, so the 16003-byte answer cannot be written.
    disk.fill();
    server.body = "ID3" + std::string(16000, 'm');
    media.commands.clear();
    speak(web);
    EXPECT_EQ(view.log.back(), "status 文本合成失败，请重新输入...");
    EXPECT_EQ(commands(), std::vector<std::string>{"close 77"});
    // A failed write leaves the previous tmp.mp3 whole rather than truncated.
    EXPECT_EQ(TempDir::read(web.temporaryFile()), "ID3 older answer");
}

TEST_F(WebVoiceRouteTest, AMissingTmpdirPutsNothingInTheWorkingDirectory)
{
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(tmp.path());
    {
        ScopedEnvironment tmpdir("TMPDIR", (tmp.path() / "gone").string());
        WebVoiceRoute web(state, view, media, server.host(), SystemPaths().temporaryDirectory(), &sound);
        speak(web);
        EXPECT_EQ(web.temporaryFile().parent_path().parent_path(), "/tmp");
        EXPECT_EQ(TempDir::read(web.temporaryFile()), server.body);
    }
    std::filesystem::current_path(previous);
    EXPECT_TRUE(std::filesystem::is_empty(tmp.path()));
    EXPECT_EQ(view.log.back(), "status 文本已合成...");
}

TEST_F(WebVoiceRouteTest, ThePlayerIsGivenTheTemporaryFileByItsOwnName)
{
    // A quote, characters GBK lacks, a backslash and blanks in the temporary directory's name.
    const auto dir = tmp.file("a \"q\" \xF0\x9F\x98\x80 \xD8\xB4 b\\c");
    std::filesystem::create_directory(dir);
    WebVoiceRoute web(state, view, media, server.host(), dir, &sound);
    speak(web);
    ASSERT_EQ(media.commands.size(), 3u);
    // The open command has to split back into four words whose second is exactly the file's path,
    // so quoting must survive the quote, the backslash and the blanks.
    const auto words = MediaCommandWords(media.commands[1]);
    ASSERT_TRUE(words.has_value()) << media.commands[1];
    EXPECT_EQ(web.temporaryFile().parent_path().parent_path(), dir);
    EXPECT_EQ(*words, (std::vector<std::string>{"open", web.temporaryFile().string(), "alias", "77"}));
    EXPECT_EQ(TempDir::read(web.temporaryFile()), server.body);
}
