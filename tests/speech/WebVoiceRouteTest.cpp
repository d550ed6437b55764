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

#include <gtest/gtest.h>

#include <mutex>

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
    WebVoiceRoute route(const std::filesystem::path& directory)
    {
        return {state, view, media, server.host(), directory};
    }
    std::vector<std::string> commands() const { return media.commands; }

    TtsServer server;
    TempDir tmp;
    SpeechState state;
    FakeSynthesisView view;
    RecordingMediaCommands media;
};

TEST_F(WebVoiceRouteTest, SendsTheRequestAndPlaysTheAnswerUnderItsAlias)
{
    WebVoiceRoute web = route(tmp.path());
    web.SynthesizeViaWeb();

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
    web.SynthesizeViaWeb();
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
        route(tmp.path()).SynthesizeViaWeb();
        EXPECT_EQ(view.log,
                  (std::vector<std::string>{"status 正在合成语音,请稍候...", "status 文本合成失败，请重新输入..."}));
        EXPECT_EQ(commands(), std::vector<std::string>{"close 77"});
        EXPECT_EQ(state.webAudio, row.body); // kept whatever it holds, for the save button
        EXPECT_EQ(TempDir::read(tmp.file("tmp.mp3")), "older answer");
    }
}

TEST_F(WebVoiceRouteTest, NoServerOrAnUnwritableTemporaryFileIsAFailure)
{
    // The answer arrives but tmp.mp3 cannot be created: a directory under a regular file.
    TempDir::write(tmp.file("plain"), "x");
    route(tmp.file("plain")).SynthesizeViaWeb();
    EXPECT_EQ(view.log.back(), "status 文本合成失败，请重新输入...");
    EXPECT_EQ(commands(), std::vector<std::string>{"close 77"});

    server.stop();
    view.log.clear();
    media.commands.clear();
    const auto started = std::chrono::steady_clock::now();
    route(tmp.path()).SynthesizeViaWeb();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
    EXPECT_EQ(view.log.back(), "status 文本合成失败，请重新输入...");
    EXPECT_TRUE(state.webAudio.empty());
    EXPECT_EQ(commands(), std::vector<std::string>{"close 77"});
}

TEST_F(WebVoiceRouteTest, TmpMp3ReplacesWhatIsPlantedAndAFullDiskPlaysNothing)
{
    TempDir elsewhere;
    const auto victim = elsewhere.file("victim");
    TempDir::write(victim, "someone's file");
    std::filesystem::create_symlink(victim, tmp.file("tmp.mp3"));
    std::filesystem::create_symlink(victim, tmp.file("tmp.mp3.tmp"));
    route(tmp.path()).SynthesizeViaWeb();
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
    route(disk.path()).SynthesizeViaWeb();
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
        route(SystemPaths().temporaryDirectory()).SynthesizeViaWeb();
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
    route(dir).SynthesizeViaWeb();
    ASSERT_EQ(media.commands.size(), 3u);
    const auto words = MediaCommandWords(media.commands[1]);
    ASSERT_TRUE(words.has_value()) << media.commands[1];
    EXPECT_EQ(*words, (std::vector<std::string>{"open", (dir / "tmp.mp3").string(), "alias", "77"}));
    EXPECT_EQ(TempDir::read(dir / "tmp.mp3"), server.body);
}
