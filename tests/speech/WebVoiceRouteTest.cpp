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
#include <mutex>

using namespace std::chrono_literals;

namespace {

// A translation host on 127.0.0.1 that answers /gettts as the test says and keeps the last request.
class TtsServer {
public:
    std::string contentType = "audio/mpeg";
    std::string body = "ID3\x03 fake mp3 bytes";

    TtsServer()
    {
        loopback_.server().Get("/gettts", [this](const httplib::Request& request, httplib::Response& response) {
            std::lock_guard lock(mutex_);
            lastTarget_ = request.target;
            lastHeaders_ = request.headers;
            response.set_content(body, contentType.c_str());
        });
        loopback_.start();
    }
    void stop() { loopback_.stop(); }

    std::string host() const { return loopback_.host(); }
    std::string target()
    {
        std::lock_guard lock(mutex_);
        return lastTarget_;
    }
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
        view.settings.engineType = {3, gbk("多语言语音引擎")};
        view.voices = {{gbk("德语"), "de"}, {gbk("中文"), "zh"}};
        view.settings.voiceIndex = {1, gbk("中文")};
        view.text = gbk("你好 a");
    }
    // One press of the start button, and the wait for its answer.
    void speak(WebVoiceRoute& web)
    {
        web.SynthesizeViaWeb();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !web.waiting(); }, 10000));
    }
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

    EXPECT_EQ(server.target(), "/gettts?lan=zh&text=%E4%BD%A0%E5%A5%BD%20a&spd=5&source=web");
    EXPECT_EQ(server.header("Connection"), "keep-alive");
    EXPECT_EQ(server.header("Accept-Encoding"), "identity;q=1, *;q=0");
    EXPECT_EQ(server.header("Referer"), "https://" + server.host() + "/");
    EXPECT_EQ(server.header("Accept-Language"), "zh-CN,zh;q=0.8");
    EXPECT_EQ(server.header("Range"), "bytes=0-2015");
    EXPECT_EQ(server.header("User-Agent"), userAgentText(UserAgent::WebVoice));

    EXPECT_EQ(state.webAudio, server.body);
    EXPECT_EQ(TempDir::read(tmp.file("tmp.mp3")), server.body);
    const std::string file = tmp.file("tmp.mp3").string();
    EXPECT_EQ(commands(), (std::vector<std::string>{"close 77", "open \"" + file + "\" alias 77", "play 77"}));
    EXPECT_EQ(view.log, (std::vector<std::string>{"status 正在合成语音,请稍候...", "status 文本已合成..."}));

    // The second press closes the first answer before it asks again; 最慢 is speed 3.
    media.commands.clear();
    view.settings.speed = {0, gbk("最慢")};
    view.text = gbk("第二\r\n/_~");
    speak(web);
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
    const Row rows[] = {
        {"no audio content type", "text/html", "<html>busy</html>"},
        {"an error body", "audio/mpeg", "{\"err_msg\":\"bad text\"}"},
    };
    TempDir::write(tmp.file("tmp.mp3"), "older answer");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        server.contentType = row.contentType;
        server.body = row.body;
        media.commands.clear();
        view.log.clear();
        speak(tmp.path());
        EXPECT_EQ(view.log,
                  (std::vector<std::string>{"status 正在合成语音,请稍候...", "status 文本合成失败，请重新输入..."}));
        EXPECT_EQ(commands(), std::vector<std::string>{"close 77"});
        EXPECT_EQ(state.webAudio, row.body); // kept whatever it holds, for the save button
        EXPECT_EQ(TempDir::read(tmp.file("tmp.mp3")), "older answer");
    }
}

TEST_F(WebVoiceRouteTest, AnUnwritableTemporaryFileIsAFailure)
{
    // The answer arrives but tmp.mp3 cannot be created: a directory under a regular file.
    TempDir::write(tmp.file("plain"), "x");
    speak(tmp.file("plain"));
    EXPECT_EQ(view.log.back(), "status 文本合成失败，请重新输入...");
    EXPECT_EQ(commands(), std::vector<std::string>{"close 77"});
}

TEST_F(WebVoiceRouteTest, AHostThatCannotBeReachedOrGivesNoAnswerIsToldAsSuch)
{
    RawHttpServer hangsUp([](const RawRequest&) { return std::string(); });
    struct Row {
        const char* name;
        std::string host;
        const char* status;
    };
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
    EXPECT_LT(std::chrono::steady_clock::now() - pressed, 50ms);
    ASSERT_TRUE(QTest::qWaitFor([&] { return mute.requests().size() == 1; }, 5000));
    EXPECT_TRUE(web.waiting());

    const auto stopped = std::chrono::steady_clock::now();
    EXPECT_TRUE(web.CancelWait());
    EXPECT_LT(std::chrono::steady_clock::now() - stopped, 200ms);
    EXPECT_FALSE(web.waiting());
    QTest::qWait(100);
    EXPECT_EQ(view.log, (std::vector<std::string>{"status 正在合成语音,请稍候...", "status 已取消合成"}));
    EXPECT_EQ(state.webAudio, "earlier answer");
    EXPECT_EQ(commands(), std::vector<std::string>{"close 77"});
    EXPECT_FALSE(web.CancelWait()) << "nothing is waiting any more";
    EXPECT_TRUE(HttpEngine::waitForWorkers(500ms)) << "the request outlived its withdrawal";
}

TEST_F(WebVoiceRouteTest, WithoutASoundOutputTheAnswerIsKeptAndTheStatusSaysSo)
{
    sound.present = false;
    speak(tmp.path());
    EXPECT_EQ(view.log.back(), "status 没有声音输出设备，可保存语音");
    EXPECT_EQ(state.webAudio, server.body);
    EXPECT_EQ(media.commands.back(), "play 77");
}

TEST_F(WebVoiceRouteTest, TmpMp3ReplacesWhatIsPlantedAndAFullDiskPlaysNothing)
{
    TempDir elsewhere;
    const auto victim = elsewhere.file("victim");
    TempDir::write(victim, "someone's file");
    std::filesystem::create_symlink(victim, tmp.file("tmp.mp3"));
    std::filesystem::create_symlink(victim, tmp.file("tmp.mp3.tmp"));
    speak(tmp.path());
    EXPECT_EQ(TempDir::read(victim), "someone's file");
    EXPECT_FALSE(std::filesystem::is_symlink(tmp.file("tmp.mp3")));
    EXPECT_EQ(TempDir::read(tmp.file("tmp.mp3")), server.body);
    EXPECT_EQ(view.log.back(), "status 文本已合成...");

    SmallFileSystem disk(64);
    if (!disk.mounted())
        GTEST_SKIP() << "no tmpfs can be mounted here";
    TempDir::write(disk.path() / "tmp.mp3", "ID3 older answer");
    disk.fill();
    server.body = "ID3" + std::string(16000, 'm');
    media.commands.clear();
    speak(disk.path());
    EXPECT_EQ(view.log.back(), "status 文本合成失败，请重新输入...");
    EXPECT_EQ(commands(), std::vector<std::string>{"close 77"});
    EXPECT_EQ(TempDir::read(disk.path() / "tmp.mp3"), "ID3 older answer");
}

TEST_F(WebVoiceRouteTest, AMissingTmpdirPutsNothingInTheWorkingDirectory)
{
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(tmp.path());
    {
        ScopedEnvironment tmpdir("TMPDIR", (tmp.path() / "gone").string());
        speak(SystemPaths().temporaryDirectory());
    }
    std::filesystem::current_path(previous);
    EXPECT_TRUE(std::filesystem::is_empty(tmp.path()));
    EXPECT_EQ(TempDir::read("/tmp/tmp.mp3"), server.body);
    EXPECT_EQ(view.log.back(), "status 文本已合成...");
}

TEST_F(WebVoiceRouteTest, ThePlayerIsGivenTheTemporaryFileByItsOwnName)
{
    // A quote, characters GBK lacks, a backslash and blanks in the temporary directory's name.
    const auto dir = tmp.file("a \"q\" \xF0\x9F\x98\x80 \xD8\xB4 b\\c");
    std::filesystem::create_directory(dir);
    speak(dir);
    ASSERT_EQ(media.commands.size(), 3u);
    const auto words = MediaCommandWords(media.commands[1]);
    ASSERT_TRUE(words.has_value()) << media.commands[1];
    EXPECT_EQ(*words, (std::vector<std::string>{"open", (dir / "tmp.mp3").string(), "alias", "77"}));
    EXPECT_EQ(TempDir::read(dir / "tmp.mp3"), server.body);
}
