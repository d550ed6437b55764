/*
 * Exercises the stop and export paths of SpeechPlayback against recording players, scripted
 * dialogs and a temporary directory. The fixture wires one SpeechState, view, WAV player, media
 * command sink and dialog object into a playback object whose export folder is the temporary
 * directory. Each test chooses the engine through engineType, fills exportAudio or webAudio, and
 * queues file-dialog answers. It then reads back the written file and the last message shown.
 * Engine index 3 saves the web result as MP3, while the other engines save the engine's WAV,
 * re-encoded according to the file extension.
 */
#include "speech/SpeechPlayback.h"
#include "platform/TextCodec.h"
#include "speech/SpeechState.h"
#include "support/FakeDialogs.h"
#include "support/FakeSynthesisView.h"
#include "support/RecordingPlayers.h"
#include "support/SmallFileSystem.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include "speech/WavWriter.h"

#include <sndfile.h>
#include <sys/stat.h>

#include <cmath>

namespace {

using Steps = std::vector<std::string>;

class SpeechPlaybackTest : public testing::Test {
protected:
    // Playback branches on the index alone here, so every engine gets the same label.
    void chooseEngine(int index) { view_.settings.engineType = {index, "engine"}; }
    // Returns the text of the most recent message box, or an empty string when none was shown, so
    // a test checks only the final message after several exports.
    std::string shown() const { return dialogs_.messages.empty() ? "" : dialogs_.messages.back().text; }

    TempDir dir_;
    SpeechState state_;
    FakeSynthesisView view_;
    RecordingWavPlayer player_;
    RecordingMediaCommands media_;
    FakeDialogs dialogs_;
    // Members are built in declaration order, so every reference handed to playback_ points at an
    // already constructed member; dir_.path() becomes the directory each save dialog opens in.
    SpeechPlayback playback_{state_, view_, player_, media_, dialogs_, dir_.path()};
};

} // namespace

TEST_F(SpeechPlaybackTest, MediaFilesOpenAndCloseByAlias)
{
    // The path goes as the file system names it; a quote inside it is escaped.
    const std::filesystem::path path = "/tmp/合成 \"tmp\".mp3";
    // kWebMediaAlias names the device in every command, which gives open, play and close in that
    // order.
    EXPECT_TRUE(PlayMediaFile(media_, path, kWebMediaAlias));
    EXPECT_TRUE(CloseMedia(media_, kWebMediaAlias));
    // Quotes in the path are backslash-escaped inside the quoted argument of open; otherwise the
    // path passes unchanged, spaces and non-ASCII characters included.
    EXPECT_EQ(media_.commands, (Steps{"open \"/tmp/合成 \\\"tmp\\\".mp3\" alias 77", "play 77", "close 77"}));
    // When the command sink answers kMediaUnknownAlias, both helpers report failure.
    media_.answer = kMediaUnknownAlias;
    EXPECT_FALSE(PlayMediaFile(media_, path, kWebMediaAlias));
    EXPECT_FALSE(CloseMedia(media_, kWebMediaAlias));
}

TEST_F(SpeechPlaybackTest, StopSilencesTheWavAndUnderMultiLanguageTheMp3)
{
    // The WAV player is stopped for every engine, but the media close is sent only for engine 3.
    for (int engine : {0, 1, 2, 3}) {
        SCOPED_TRACE(engine);
        chooseEngine(engine);
        // Clearing both recordings before each call limits them to this one stop.
        player_.calls.clear();
        media_.commands.clear();
        playback_.StopPlayback();
        EXPECT_EQ(player_.calls, (Steps{"stop"}));
        EXPECT_EQ(media_.commands, engine == 3 ? Steps{"close 77"} : Steps{});
    }
}

TEST_F(SpeechPlaybackTest, NothingToSaveShowsTheMessageAndNoDialog)
{
    state_.exportAudio = "RIFF-wav";
    struct Row {
        int engine;
        std::string exportAudio;
        std::string webAudio;
    };
    // Under multi-language only the web result counts, and the WAV is not lost by the refusal.
    for (const Row& row : std::vector<Row>{{0, "", ""}, {2, "", "mp3"}, {3, "", ""}, {3, "RIFF-wav", ""}}) {
        SCOPED_TRACE(row.engine);
        chooseEngine(row.engine);
        state_.exportAudio = row.exportAudio;
        state_.webAudio = row.webAudio;
        dialogs_.messages.clear();
        playback_.ExportSpeech();
        EXPECT_EQ(shown(), "请先合成语音再进行导出！");
        // The refusal happens before any save dialog is requested.
        EXPECT_TRUE(dialogs_.fileRequests.empty());
        // Refusing leaves exportAudio exactly as the row set it.
        EXPECT_EQ(state_.exportAudio, row.exportAudio);
    }
}

TEST_F(SpeechPlaybackTest, SaveWritesTheResultOfTheSelectedEngineTypeUnderItsName)
{
    // The explicit lengths (14 and 13 bytes) keep the bytes after the embedded NUL. The written
    // file must therefore match the whole binary buffer, not a C-string prefix.
    state_.exportAudio = std::string("RIFF\0wav-bytes", 14);
    state_.webAudio = std::string("ID3\0mp3-bytes", 13);
    struct Row {
        int engine;
        const char* name;
        const char* filter;
        std::string written;
    };
    // Engine 3 offers an MP3 name and filter and writes webAudio, while engines 0 and 1 offer a
    // WAV name with kEngineSpeechFilter and write exportAudio. The repeated engine 3 row after the
    // WAV rows shows that alternating saves keep the two buffers apart.
    const std::vector<Row> rows = {
        {3, "合成语音.mp3", "文本文档(*.mp3)|*.mp3", state_.webAudio},
        // After a multi-language save the WAV is still the WAV.
        {0, "合成语音.wav", kEngineSpeechFilter, state_.exportAudio},
        {1, "合成语音.wav", kEngineSpeechFilter, state_.exportAudio},
        {3, "合成语音.mp3", "文本文档(*.mp3)|*.mp3", state_.webAudio},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        chooseEngine(row.engine);
        // A numbered name gives each row its own target file.
        const auto target = dir_.file(std::to_string(n++) + " 合成语音");
        // Pre-filling 5000 bytes, more than either result, means the later read proves the old
        // content was replaced rather than partly overwritten.
        TempDir::write(target, std::string(5000, 'x')); // an existing file is emptied first
        dialogs_.fileAnswers.push_back(target);
        playback_.ExportSpeech();

        ASSERT_FALSE(dialogs_.fileRequests.empty());
        const FileDialogRequest& request = dialogs_.fileRequests.back();
        // The request must be a save dialog with the suggested name, the filter and the export
        // directory.
        EXPECT_TRUE(request.save);
        EXPECT_EQ(utf8(request.fileName), row.name);
        EXPECT_EQ(utf8(request.filter), row.filter);
        EXPECT_EQ(request.directory, dir_.path());
        EXPECT_EQ(TempDir::read(target), row.written);
        EXPECT_EQ(shown(), "导出成功:" + target.string());
    }
    EXPECT_EQ(state_.exportAudio, std::string("RIFF\0wav-bytes", 14));
}

TEST_F(SpeechPlaybackTest, TheEnginesSpeechIsSavedInTheTypeItsNameAsksFor)
{
    // Two seconds of a tone, as the engine's 16000 Hz image.
    std::string pcm;
    // 32000 samples at 16000 Hz make two seconds, and each sample is appended as its two bytes in
    // host order.
    for (int i = 0; i < 32000; ++i) {
        const auto sample = static_cast<std::int16_t>(6000 * std::sin(i * 0.07));
        pcm.append(reinterpret_cast<const char*>(&sample), 2);
    }
    // BuildWav wraps the PCM in a WAV header for the 16 kHz format choice, matching the shape of
    // the engine's result.
    state_.exportAudio = BuildWav(pcm, {1, "audio/L16;rate=16000"});
    chooseEngine(0);
    struct Row {
        const char* name;
        int major; // SF_FORMAT_TYPEMASK
    };
    // The extension picks the container: mp3, ogg and flac get their own, opus goes inside Ogg,
    // and both an upper-case WAV and an unknown txt end up as WAV.
    for (const Row& row : {Row{"a.mp3", SF_FORMAT_MPEG}, Row{"a.ogg", SF_FORMAT_OGG}, Row{"a.flac", SF_FORMAT_FLAC},
                           Row{"a.opus", SF_FORMAT_OGG}, Row{"a.WAV", SF_FORMAT_WAV}, Row{"a.txt", SF_FORMAT_WAV}}) {
        SCOPED_TRACE(row.name);
        dialogs_.fileAnswers.push_back(dir_.file(row.name));
        playback_.ExportSpeech();
        EXPECT_EQ(shown(), "导出成功:" + dir_.file(row.name).string());
        SF_INFO info{};
        // libsndfile reopens each saved file to confirm its major type, sample rate and channel
        // count.
        SNDFILE* file = sf_open(dir_.file(row.name).c_str(), SFM_READ, &info);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(info.format & SF_FORMAT_TYPEMASK, row.major);
        EXPECT_EQ(info.samplerate, 16000);
        EXPECT_EQ(info.channels, 1);
        std::vector<short> samples(40000);
        // The frame count is compared within 320 frames (one percent of 32000) rather than
        // exactly, since lossy encodings need not return the same number of frames.
        EXPECT_NEAR(static_cast<double>(sf_readf_short(file, samples.data(), 40000)), 32000, 320);
        sf_close(file);
    }
    // Only the WAV is kept as it is: what is no 16-bit image cannot be encoded, and says so.
    state_.exportAudio = "RIFF-but-no-wav";
    dialogs_.fileAnswers.push_back(dir_.file("b.flac"));
    playback_.ExportSpeech();
    ASSERT_FALSE(dialogs_.messages.empty());
    EXPECT_NE(shown().find("导出失败"), std::string::npos);
    // A failed encode leaves no file at the chosen path.
    EXPECT_FALSE(std::filesystem::exists(dir_.file("b.flac")));
}

TEST_F(SpeechPlaybackTest, AFailedWebBodyIsStillSavedAsTheMp3)
{
    chooseEngine(3);
    // The web body is saved byte for byte, even when it holds a JSON error instead of audio.
    state_.webAudio = "{\"err_msg\":\"busy\"}";
    dialogs_.fileAnswers.push_back(dir_.file("web.mp3"));
    playback_.ExportSpeech();
    EXPECT_EQ(TempDir::read(dir_.file("web.mp3")), state_.webAudio);
}

TEST_F(SpeechPlaybackTest, CancelSavesNothingAndSaysNothing)
{
    state_.exportAudio = "wav";
    playback_.ExportSpeech(); // the fake answers with cancel
    EXPECT_EQ(dialogs_.fileRequests.size(), 1u);
    EXPECT_TRUE(dialogs_.messages.empty());
    // Nothing is created in the export directory, temporary files included.
    EXPECT_TRUE(std::filesystem::is_empty(dir_.path()));
}

TEST_F(SpeechPlaybackTest, AFileThatCannotBeWrittenIsReportedAsAFailureWithItsReason)
{
    state_.exportAudio = std::string(100000, 'w');
    TempDir::write(dir_.file("plain"), "");
    struct Row {
        std::filesystem::path target;
        const char* reason;
    };
    // Each row pairs a path with the reason the message must name: a missing folder, a path
    // through a plain file, the directory itself, a device file, and a missing file under /proc.
    // /dev/full is refused as not a regular file rather than by a failed write.
    const Row rows[] = {
        {dir_.file("no such folder") / "合成语音.wav", "文件或目录不存在"},
        {dir_.file("plain") / "合成语音.wav", "路径中有一项不是目录"},
        {dir_.path(), "这是一个目录"},
        {"/dev/full", "不是普通文件"},
        {"/proc/x.wav", "文件或目录不存在"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.target.string());
        dialogs_.fileAnswers.push_back(row.target);
        playback_.ExportSpeech();
        // The failure message puts the path, a CRLF and the reason after the prefix, and every
        // failure uses the warning icon.
        EXPECT_EQ(shown(), "导出失败:" + row.target.string() + "\r\n原因：" + row.reason);
        EXPECT_EQ(dialogs_.messages.back().icon, BoxIcon::Warning);
    }
}

TEST_F(SpeechPlaybackTest, AnExportOverAnOldFileIsAllOrNothing)
{
    // The user's link is kept and its file written, private as it was; a link at the name an
    // earlier writer used for its temporary file is left alone.
    TempDir elsewhere;
    const auto real = elsewhere.file("kept.wav");
    TempDir::write(real, "old wav");
    ::chmod(real.c_str(), 0600);
    const auto link = dir_.file("合成语音.wav");
    // The export target is a symbolic link into another directory.
    std::filesystem::create_symlink(real, link);
    TempDir::write(elsewhere.file("victim"), "victim");
    // A link named like the target plus .tmp points at an unrelated file, and the export must not
    // write through it.
    std::filesystem::create_symlink(elsewhere.file("victim"), dir_.file("合成语音.wav.tmp"));
    state_.exportAudio = "RIFF new wav";
    dialogs_.fileAnswers.push_back(link);
    playback_.ExportSpeech();
    EXPECT_EQ(shown(), "导出成功:" + link.string());
    // The link itself survives, and its target receives the new bytes with its 0600 mode
    // unchanged.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(TempDir::read(real), "RIFF new wav");
    struct stat status {};
    ::stat(real.c_str(), &status);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_EQ(TempDir::read(elsewhere.file("victim")), "victim");

    // A full disk leaves the old export whole, and says so.
    SmallFileSystem disk(64);
    // Mounting can be refused; the skip then comes after the link checks above have already run.
    if (!disk.mounted())
        GTEST_SKIP() << "no tmpfs can be mounted here";
    const auto wav = disk.path() / "合成语音.wav";
    TempDir::write(wav, "RIFF old export");
    // After fill no free space remains, so writing the 30004-byte WAV fails and the reason names
    // the full disk.
    disk.fill();
    state_.exportAudio = "RIFF" + std::string(30000, 'n');
    dialogs_.fileAnswers.push_back(wav);
    playback_.ExportSpeech();
    EXPECT_EQ(shown(), "导出失败:" + wav.string() + "\r\n原因：磁盘空间不足");
    // The old export is still whole, which shows the new data never partly replaced it.
    EXPECT_EQ(TempDir::read(wav), "RIFF old export");
}
