/*
 * Runs the built program as a child process in a scratch working directory, with a separate config
 * directory, and checks its exit status, its streams and the files it leaves. Audio output is
 * judged by decoding it with libsndfile into frame count and RMS loudness, so lossy formats are
 * compared against a WAV run within tolerances rather than byte for byte. Pinyin output is
 * compared with the reading the engine gives when this test loads the SDK itself with the same
 * options. A local HTTP server records each web voice request's language and text, which lets the
 * tests check how long text is split and how refusals end.
 */
#include "cli/CommandLineOptions.h"
#include "cli/support/ProgramRun.h"
#include "platform/TextCodec.h"
#include "speech/AudioFileEncoder.h"
#include "speech/SdkSetUp.h"
#include "speech/SessionParameters.h"
#include "speech/SpeechSdk.h"
#include "speech/VoiceTables.h"
#include "support/RawHttpServer.h"

#include "support/TempDir.h"
#include <httplib.h>

#include <sndfile.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Two sentences whose speech at 16 kHz the tests expect to last more than three seconds.
const std::string kText = "今天天气很好，我们去公园散步吧。明天可能会下雨，记得带伞。";

// Summary of one decoded audio file; when libsndfile cannot open the file, opened stays false and
// every number stays zero.
struct AudioInfo {
    bool opened = false;
    int rate = 0;
    int channels = 0;
    long long frames = 0; // decoded, not as the header claims
    // Root mean square over every 16-bit sample of every channel, in raw sample units.
    double rms = 0;
};

// Decodes the whole file as interleaved shorts in blocks of 4096 frames, counting the frames
// actually returned and summing the square of each sample across all channels.
AudioInfo audioInfo(const fs::path& file)
{
    AudioInfo info;
    SF_INFO format{};
    SNDFILE* sound = sf_open(file.c_str(), SFM_READ, &format);
    if (!sound)
        return info;
    info.opened = true;
    info.rate = format.samplerate;
    info.channels = format.channels;
    // sf_readf_short counts frames, so the buffer needs room for 4096 frames times the channel
    // count.
    std::vector<short> block(4096 * static_cast<std::size_t>(format.channels));
    double squares = 0;
    sf_count_t got = 0;
    // The loop ends when a read returns no frames, at the end of the data or on an error.
    while ((got = sf_readf_short(sound, block.data(), 4096)) > 0) {
        info.frames += got;
        // Each frame holds one sample per channel, so got frames cover got * channels entries of
        // the buffer.
        for (sf_count_t i = 0; i < got * format.channels; ++i)
            squares += double(block[static_cast<std::size_t>(i)]) * block[static_cast<std::size_t>(i)];
    }
    sf_close(sound);
    // Divides by the number of samples, not frames: two channels of 100 frames with every sample
    // at ±300 give sqrt(200 * 90000 / 200) = 300. A file with no frames gives 0 instead of
    // dividing by zero.
    info.rms = info.frames > 0 ? std::sqrt(squares / static_cast<double>(info.frames * info.channels)) : 0;
    return info;
}

// Nothing but the one-line messages: every line of standard error starts with the program's name.
void expectOneLineMessage(const std::string& err)
{
    // An ASSERT in a helper returns only from the helper; the calling test goes on.
    ASSERT_FALSE(err.empty());
    // rfind starting at position 0 succeeds only when the text begins with the prefix.
    EXPECT_EQ(err.rfind("langque: ", 0), 0u) << err;
    // Exactly one newline character in the whole stream, so a second line fails the check.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

// Sorted, so a test can compare a directory's contents with a literal list; any temporary or extra
// file the program leaves shows up as an unexpected name.
std::vector<std::string> namesIn(const fs::path& directory)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The engine's own reading for the options' session, straight from the library.
std::string engineReading(const std::vector<std::string>& arguments, const std::string& gbkText)
{
    // Static, so the SDK is loaded and initialised once per test process, and a failure is
    // remembered rather than tried again on each call.
    static SpeechSdk sdk;
    static const bool started = sdk.load({fs::path(LANGQUE_BUILD_DIR)}) && sdk.init(SdkConfiguration()) == 0;
    if (!started)
        return "(no engine)";
    // The options are turned into settings and session parameters the same way the program turns
    // them, so the engine reads the text under the same voice and number mode.
    const ParsedCommandLine parsed = ParseCommandLine(arguments);
    const SynthesisSettings settings = CommandLineSynthesisSettings(parsed.options);
    const auto parameters = BuildSessionParameters(settings, VoicesOfEngineType(settings.engineType.index));
    int error = 0;
    // When no parameters can be built, the session is begun with an empty parameter string.
    const char* id = sdk.sessionBegin(parameters.value_or(""), &error);
    if (!id)
        return "(no session)";
    const std::string session = id;
    const char* reading = sdk.textReading(session, gbkText, &error);
    // A missing reading becomes a marker text that cannot equal the program's output, so the
    // comparison fails with something readable.
    std::string text = reading ? reading : "(no reading)";
    sdk.sessionEnd(session, "");
    return text;
}

// Each test gets its own fresh working directory and config directory through these members.
class CommandLineProgramTest : public ::testing::Test {
protected:
    // The user's settings and dictionary live apart from the build's.
    ProgramResult run(std::vector<std::string> arguments, std::string input = {},
                      std::vector<std::string> environment = {})
    {
        // RunProgram lets these entries replace same-named inherited ones, so the program never
        // reads the real user's config directory.
        environment.push_back("XDG_CONFIG_HOME=" + config_.path().string());
        ProgramRun program;
        program.arguments = std::move(arguments);
        program.input = std::move(input);
        program.environment = std::move(environment);
        // Relative names in the arguments, such as "a.wav", resolve inside dir_.
        program.directory = dir_.path();
        return RunProgram(program);
    }
    // Absolute path of a name in the working directory, for reading what the program wrote under a
    // relative name.
    fs::path file(const std::string& name) const { return dir_.file(name); }

    TempDir dir_;
    // The engine's sound library leaves a directory of its own in the user's config directory.
    TempDir config_;
};

// The WAV run is the reference: 16 kHz mono, longer than three seconds and not silent; every other
// format is then measured against it.
TEST_F(CommandLineProgramTest, EachFormatHoldsTheSpeechOfTheWav)
{
    const ProgramResult wav = run({"-o", file("speech.wav").string(), kText});
    ASSERT_EQ(wav.status, 0) << wav.err;
    EXPECT_EQ(wav.out, "");
    EXPECT_EQ(wav.err, "");
    const AudioInfo reference = audioInfo(file("speech.wav"));
    ASSERT_TRUE(reference.opened);
    EXPECT_EQ(reference.rate, 16000);
    EXPECT_EQ(reference.channels, 1);
    // 16000 * 3 = 48000 frames, three seconds at 16 kHz.
    EXPECT_GT(reference.frames, 16000 * 3);
    EXPECT_GT(reference.rms, 300);
    // The format is taken from the extension; "SPEECH.OGA" checks an upper-case extension and the
    // .oga name as well.
    for (const std::string name : {"speech.mp3", "speech.ogg", "speech.opus", "speech.flac", "SPEECH.OGA"}) {
        SCOPED_TRACE(name);
        const ProgramResult result = run({"--output", file(name).string(), kText});
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.err, "");
        const AudioInfo info = audioInfo(file(name));
        ASSERT_TRUE(info.opened);
        EXPECT_EQ(info.rate, reference.rate);
        EXPECT_EQ(info.channels, reference.channels);
        // Within 5% of the reference length: a 60000-frame reference allows 57000 to 63000 frames.
        EXPECT_NEAR(static_cast<double>(info.frames), static_cast<double>(reference.frames),
                    0.05 * static_cast<double>(reference.frames));
        // Lossy, yet the speech is there at about its loudness.
        EXPECT_NEAR(info.rms, reference.rms, 0.25 * reference.rms);
    }
    // FLAC is lossless: every sample is there.
    EXPECT_EQ(audioInfo(file("speech.flac")).frames, reference.frames);
}

// Five ways of giving the text: as an argument, with -f, with --file=- from standard input, with
// no text at all, and with "-" as the text; every run must speak alike.
TEST_F(CommandLineProgramTest, TextFromArgumentFileOrStandardInputSpeaksAlike)
{
    TempDir::write(file("in.txt"), kText);
    const std::vector<std::pair<std::vector<std::string>, std::string>> runs{
        {{"-o", "a.wav", kText}, ""}, {{"-o", "b.wav", "-f", "in.txt"}, ""}, {{"-o", "c.wav", "--file=-"}, kText},
        {{"-o", "d.wav"}, kText},     {{"-o", "e.wav", "-"}, kText},
    };
    for (const auto& [arguments, input] : runs) {
        // arguments[1] is the output name, which tells the runs apart in a failure trace.
        SCOPED_TRACE(arguments[1]);
        const ProgramResult result = run(arguments, input);
        ASSERT_EQ(result.status, 0) << result.err;
    }
    // The engine's samples may differ in their last bit from run to run; the speech is the same.
    const AudioInfo first = audioInfo(file("a.wav"));
    EXPECT_GT(first.frames, 16000 * 3);
    for (const std::string name : {"b.wav", "c.wav", "d.wav", "e.wav"}) {
        SCOPED_TRACE(name);
        const AudioInfo info = audioInfo(file(name));
        // Exact length, and loudness within 1% of the first run.
        EXPECT_EQ(info.frames, first.frames);
        EXPECT_NEAR(info.rms, first.rms, 0.01 * first.rms);
    }
}

// Each option is checked by the direction of its effect against a plain run, not by exact values.
TEST_F(CommandLineProgramTest, OptionsReachTheSpeech)
{
    ASSERT_EQ(run({"-o", "plain.wav", kText}).status, 0);
    const AudioInfo plain = audioInfo(file("plain.wav"));
    struct Case {
        std::vector<std::string> options;
        std::function<bool(const AudioInfo&)> holds;
        std::string what;
    };
    // Ratios are compared in integers: with a plain run of 60000 frames, slower needs more than
    // 72000 and faster fewer than 48000; volume needs RMS below 0.8 or above 1.1 times the plain
    // one.
    const std::vector<Case> cases{
        {{"-s", "0"}, [&](const AudioInfo& i) { return i.frames * 10 > plain.frames * 12; }, "slower is longer"},
        {{"--speed", "最快"},
         [&](const AudioInfo& i) { return i.frames * 10 < plain.frames * 8; },
         "faster is shorter"},
        {{"--volume", "0"}, [&](const AudioInfo& i) { return i.rms < plain.rms * 0.8; }, "quieter"},
        {{"--volume=最高"}, [&](const AudioInfo& i) { return i.rms > plain.rms * 1.1; }, "louder"},
        {{"-v", "xiaoyu"},
         [&](const AudioInfo& i) { return i.frames != plain.frames || i.rms != plain.rms; },
         "another voice"},
        {{"--background", "3"}, [&](const AudioInfo& i) { return i.rms != plain.rms; }, "a background"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> arguments = c.options;
        // The options come first and the text stays the last argument.
        arguments.insert(arguments.end(), {"-o", "x.wav", kText});
        const ProgramResult result = run(arguments);
        ASSERT_EQ(result.status, 0) << result.err;
        const AudioInfo info = audioInfo(file("x.wav"));
        EXPECT_TRUE(c.holds(info)) << info.frames << " frames, rms " << info.rms;
    }
    // Numbers read as digits take longer than as a value.
    const std::string number = "12345678";
    ASSERT_EQ(run({"--numbers", "1", "-o", "value.wav", number}).status, 0);
    ASSERT_EQ(run({"--numbers", "2", "-o", "digits.wav", number}).status, 0);
    // Only a difference in length is required between the two number modes.
    EXPECT_NE(audioInfo(file("value.wav")).frames, audioInfo(file("digits.wav")).frames);
}

// The text is repeated until it holds at least 6000 bytes.
TEST_F(CommandLineProgramTest, AProgressLineOnlyOnATerminal)
{
    std::string text;
    while (text.size() < 6000)
        text += kText;
    TempDir::write(file("text.txt"), text);
    // script(1) gives the program a terminal for its standard streams.
    ProgramRun terminal;
    terminal.program = "/usr/bin/script";
    // script runs the command on a pseudo-terminal: -q keeps script quiet, -e returns the
    // command's exit status, -c names the command, and /dev/null discards the typescript. The
    // terminal's output, standard error included, comes back on script's standard output.
    terminal.arguments = {"-qec", ProgramPath().string() + " -f text.txt -o speech.mp3", "/dev/null"};
    // Set by hand because this run does not go through run().
    terminal.environment = {"XDG_CONFIG_HOME=" + config_.path().string()};
    terminal.directory = dir_.path();
    const ProgramResult shown = RunProgram(terminal);
    ASSERT_EQ(shown.status, 0) << shown.out;
    EXPECT_NE(shown.out.find("%  已用 "), std::string::npos) << shown.out;
    // Carriage return followed by erase-line, so each progress update is redrawn in place.
    EXPECT_NE(shown.out.find("\r\033[K"), std::string::npos);
    EXPECT_NE(shown.out.find("langque: 已写入 speech.mp3"), std::string::npos);

    // With standard error on a pipe, neither the progress line nor the closing message appears.
    const ProgramResult piped = run({"-f", "text.txt", "-o", "speech.mp3"});
    ASSERT_EQ(piped.status, 0);
    EXPECT_EQ(piped.err, "");
}

TEST_F(CommandLineProgramTest, PinyinIsTheEnginesOwnReadingInEveryEncoding)
{
    // One fixed expectation first, then the rest compared with the engine's own reading.
    const ProgramResult bank = run({"--pinyin"}, "银行\n");
    ASSERT_EQ(bank.status, 0) << bank.err;
    EXPECT_EQ(bank.out, "yin2 hang2\n");
    EXPECT_EQ(bank.err, "");

    struct Case {
        std::vector<std::string> options;
        std::string text; // UTF-8
    };
    for (const Case& c : {Case{{}, "一个人不对，行长去银行。"}, Case{{}, "他说：OK，明天见！"},
                          Case{{"--numbers", "0"}, "2024年有365天"}, Case{{"--numbers", "2"}, "2024年有365天"},
                          Case{{"-v", "xiaoyu"}, "长大了"}}) {
        SCOPED_TRACE(c.text);
        std::vector<std::string> arguments = c.options;
        arguments.push_back("--pinyin");
        const ProgramResult result = run(arguments, c.text);
        ASSERT_EQ(result.status, 0) << result.err;
        // The engine is handed the GBK bytes, so the program's output is expected to match reading
        // the text after conversion to GBK.
        std::string expected = engineReading(arguments, gbk(c.text));
        // The program's output ends in a newline, so one is added when the reading has none; an
        // empty reading becomes "\n".
        if (expected.empty() || expected.back() != '\n')
            expected += '\n';
        EXPECT_EQ(result.out, expected);
    }

    // The same text in each encoding the window's import tells apart, or named.
    const std::string text = "银行行长说：长城很长。";
    const ProgramResult reference = run({"--pinyin", text});
    ASSERT_EQ(reference.status, 0);
    // Builds UTF-16 with its byte-order mark; big-endian swaps each two-byte unit of the
    // little-endian form, so the bytes F6 94 of "银" become 94 F6.
    const auto utf16 = [&](bool big) {
        std::string out = big ? "\xFE\xFF" : "\xFF\xFE";
        const std::string little = convert(text, Encoding::Utf8, Encoding::Utf16Le, Unmappable::Fail).value();
        // i + 1 < size stops at whole two-byte units.
        for (std::size_t i = 0; i + 1 < little.size(); i += 2)
            out += big ? std::string{little[i + 1], little[i]} : little.substr(i, 2);
        return out;
    };
    // Four encodings told apart by their bytes (UTF-8 with a BOM, GBK, and UTF-16 with either
    // BOM), and two named with --encoding; the named UTF-16LE one has its BOM removed by
    // substr(2).
    const std::vector<std::pair<std::vector<std::string>, std::string>> encodings{
        {{}, "\xEF\xBB\xBF" + text},
        {{}, gbk(text)},
        {{}, utf16(false)},
        {{}, utf16(true)},
        {{"--encoding", "GB18030"}, convert(text, Encoding::Utf8, Encoding::Gb18030, Unmappable::Fail).value()},
        {{"--encoding", "utf-16le"}, utf16(false).substr(2)},
    };
    // Big5 holds the traditional characters only; they are read as the same characters in UTF-8 are.
    const std::string traditional = "銀行行長說：長城很長。";
    // The traditional text given as a UTF-8 argument is the reference for the Big5 file.
    ASSERT_EQ(run({"--pinyin", traditional}).status, 0);
    TempDir::write(file("big5"), convert(traditional, Encoding::Utf8, Encoding::Big5, Unmappable::Fail).value());
    const ProgramResult big5 = run({"--encoding", "BIG5", "--pinyin", "-f", "big5"});
    EXPECT_EQ(big5.status, 0);
    EXPECT_EQ(big5.out, run({"--pinyin", traditional}).out);
    for (const auto& [options, bytes] : encodings) {
        // The byte count tells apart the cases that share the same options.
        SCOPED_TRACE(::testing::PrintToString(options) + " " + std::to_string(bytes.size()));
        TempDir::write(file("text"), bytes);
        std::vector<std::string> arguments = options;
        arguments.insert(arguments.end(), {"--pinyin", "-f", "text"});
        const ProgramResult result = run(arguments);
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out, reference.out);
    }
}

// The GBK file is the reference; the UTF-8 and UTF-16 files of the same text must give identical
// output.
TEST_F(CommandLineProgramTest, LongTextInEveryEncodingReadsAsItsGbk)
{
    // Characters across every read and conversion boundary of a few hundred kilobytes.
    std::string text;
    // Numbered sentences are appended until the UTF-8 text reaches 300000 bytes.
    for (int i = 0; text.size() < 300000; ++i)
        text += "第" + std::to_string(i) + "句：银行的行长走在长长的街上。Hello, world! ";
    TempDir::write(file("gbk.txt"), gbk(text));
    const ProgramResult reference = run({"--pinyin", "-f", "gbk.txt"});
    ASSERT_EQ(reference.status, 0) << reference.err;
    // More than half the text's size, so a reading cut short would fail.
    EXPECT_GT(reference.out.size(), text.size() / 2);
    TempDir::write(file("utf8.txt"), text);
    // The BOM is put in front so the file is recognised as UTF-16LE without --encoding.
    std::string utf16 = "\xFF\xFE" + convert(text, Encoding::Utf8, Encoding::Utf16Le, Unmappable::Fail).value();
    TempDir::write(file("utf16.txt"), utf16);
    for (const std::string name : {"utf8.txt", "utf16.txt"}) {
        SCOPED_TRACE(name);
        const ProgramResult result = run({"--pinyin", "-f", name});
        ASSERT_EQ(result.status, 0) << result.err;
        // == inside EXPECT_TRUE prints only the two sizes on a mismatch, not hundreds of kilobytes
        // of text.
        EXPECT_TRUE(result.out == reference.out) << result.out.size() << " bytes, not " << reference.out.size();
    }
}

TEST_F(CommandLineProgramTest, ChapterOf200KilobytesIsOneFileWithinBoundedMemory)
{
    const std::string sentences =
        "今天天气很好，我们去公园散步吧。明天可能会下雨，记得带伞。"
        "这本书讲的是一个普通人如何在大城市里找到自己的位置？\n";
    std::string chapter;
    while (chapter.size() < 200 * 1024)
        chapter += gbk(sentences);
    // The tenth is rounded down to whole repetitions of the sentences: with 100-byte sentences and
    // a 204800-byte chapter, 204800 / 10 / 100 * 100 = 20400 bytes.
    const std::string tenth = chapter.substr(0, chapter.size() / 10 / gbk(sentences).size() * gbk(sentences).size());
    TempDir::write(file("chapter.txt"), chapter);
    TempDir::write(file("tenth.txt"), tenth);

    const ProgramResult small = run({"-f", "tenth.txt", "-o", "tenth.mp3"});
    ASSERT_EQ(small.status, 0) << small.err;
    const ProgramResult whole = run({"-f", "chapter.txt", "-o", "chapter.mp3"});
    ASSERT_EQ(whole.status, 0) << whole.err;
    EXPECT_EQ(whole.err, ""); // no progress line: standard error is no terminal
#ifndef __SANITIZE_ADDRESS__
    // AddressSanitizer's shadow and quarantine are no measure of what the program holds.
    EXPECT_LT(whole.peakKilobytes, 100 * 1024);
#endif
    // The pieces are all there, once each: the length grows with the text.
    const AudioInfo part = audioInfo(file("tenth.mp3"));
    const AudioInfo info = audioInfo(file("chapter.mp3"));
    // Length scaled by bytes: a 20400-byte tenth of 300000 frames predicts about 3011765 frames
    // for 204800 bytes, which must hold within 5%.
    const double expected =
        static_cast<double>(part.frames) * static_cast<double>(chapter.size()) / static_cast<double>(tenth.size());
    EXPECT_NEAR(static_cast<double>(info.frames), expected, 0.05 * expected);
    // Only the two inputs and two outputs remain: the chapter became one file and no temporary or
    // piece files are left.
    EXPECT_EQ(namesIn(dir_.path()), (std::vector<std::string>{"chapter.mp3", "chapter.txt", "tenth.mp3", "tenth.txt"}));
}

// Usage errors end with 2, unusable input with 3, a missing engine with 4, and an output that
// cannot be written with 5; an output extension that is not known or an output that is a directory
// counts as a usage error.
TEST_F(CommandLineProgramTest, EachKindOfFailureHasItsStatusAndOneLine)
{
    fs::create_directory(file("folder"));
    TempDir::write(file("regular"), "x");
    TempDir::write(file("blank.txt"), " \r\n\t\xA1\xA1\n");
    // A copy of the program without its engine library beside it.
    fs::create_directory(file("alone"));
    // The copy is run from its own directory so it finds no engine library next to it.
    fs::copy_file(ProgramPath(), file("alone/langque"));
    struct Case {
        std::vector<std::string> arguments;
        int status;
    };
    for (const Case& c : {
             Case{{"--nope"}, 2},
             Case{{"-o", "speech.txt", "x"}, 2},
             Case{{"-s", "9", "x"}, 2},
             Case{{"-v", "nobody", "x"}, 2},
             Case{{"--pinyin", "-v", "en", "x"}, 2},
             Case{{"-f", "missing.txt", "-o", "a.wav"}, 3},
             Case{{"-f", "folder", "-o", "a.wav"}, 3},
             Case{{"-f", "blank.txt", "-o", "a.wav"}, 3},
             Case{{"-o", "a.wav", ""}, 3},
             Case{{"-o", "regular/a.wav", "x"}, 5},
             Case{{"-o", "folder", "x"}, 2},
             Case{{"-o", "nowhere/a.wav", "x"}, 5},
         }) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        const ProgramResult result = run(c.arguments);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.out, "");
        // A usage message may take several lines, so only its prefix and the pointer to --help are
        // checked.
        if (c.status == 2) {
            // The reason, then where to look.
            EXPECT_EQ(result.err.rfind("langque: ", 0), 0u) << result.err;
            EXPECT_NE(result.err.find("--help"), std::string::npos);
        } else {
            expectOneLineMessage(result.err);
        }
    }
    // The copy's directory has no libmsc.so, and the system's library path none either.
    ProgramRun alone;
    alone.arguments = {"-o", "a.wav", "x"};
    alone.environment = {"XDG_CONFIG_HOME=" + config_.path().string()};
    alone.directory = dir_.path();
    alone.program = file("alone/langque");
    const ProgramResult engineless = RunProgram(alone);
    EXPECT_EQ(engineless.status, 4);
    expectOneLineMessage(engineless.err);
    // Neither the output nor any temporary is left behind.
    EXPECT_FALSE(fs::exists(file("a.wav")));
    EXPECT_EQ(namesIn(dir_.path()), (std::vector<std::string>{"alone", "blank.txt", "folder", "regular"}));
}

// A blank text ends with status 3 before anything replaces the existing output.
TEST_F(CommandLineProgramTest, AFailedRunLeavesTheOldFileAndNoTemporary)
{
    TempDir::write(file("old.wav"), "earlier speech");
    const ProgramResult blank = run({"-o", "old.wav", "   "});
    EXPECT_EQ(blank.status, 3);
    EXPECT_EQ(TempDir::read(file("old.wav")), "earlier speech");
    // No temporary file remains beside the old one.
    EXPECT_EQ(namesIn(dir_.path()), std::vector<std::string>{"old.wav"});
}

// A symbolic link at the output name is replaced by a regular file; neither the link's target nor
// a dangling link's missing target is written or created.
TEST_F(CommandLineProgramTest, APlantedLinkIsReplacedNeverWrittenThrough)
{
    TempDir::write(file("victim"), "keep me");
    fs::create_symlink(file("victim"), file("out.wav"));
    fs::create_symlink(file("nothing-yet"), file("dangling.flac"));
    for (const std::string name : {"out.wav", "dangling.flac"}) {
        SCOPED_TRACE(name);
        const ProgramResult result = run({"-o", name, kText});
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_FALSE(fs::is_symlink(file(name)));
        EXPECT_TRUE(audioInfo(file(name)).opened);
    }
    EXPECT_EQ(TempDir::read(file("victim")), "keep me");
    EXPECT_FALSE(fs::exists(file("nothing-yet")));
}

TEST_F(CommandLineProgramTest, HelpVersionAndVoices)
{
    const ProgramResult help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("用法：langque [选项] [文本]"), std::string::npos);
    for (const std::string option : {"--file", "--output", "--voice", "--speed", "--volume", "--numbers",
                                     "--background", "--encoding", "--pinyin", "--list-voices", "--version"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    EXPECT_EQ(run({"-h"}).out, help.out);

    const ProgramResult version = run({"--version"});
    EXPECT_EQ(version.status, 0);
    // The exact version line, ending in a newline.
    EXPECT_EQ(version.out, "朗雀语音合成工具 2.1\n");

    const ProgramResult voices = run({"--list-voices"});
    EXPECT_EQ(voices.status, 0);
    for (const std::string line :
         {"  xiaoyan      小燕(青年女声)\n", "  henry        亨利(青年男声)\n", "  en           英语\n"})
        EXPECT_NE(voices.out.find(line), std::string::npos) << line;
}

// The translation host's stand-in: every request is kept, each answered in full (whatever range it asks
// for, as the host does) with the same MP3.
class WebVoiceHost {
public:
    // Each request's query is split on '&' and each pair at its first '='; values are URL-decoded
    // with '+' read as a space, and only lan and text are kept.
    explicit WebVoiceHost(const fs::path& scratch)
        : server_([this](const RawRequest& request) {
              const std::string target = request.target();
              // Without '?', find returns npos and npos + 1 wraps to 0, so the whole target is
              // read as the query.
              const std::string query = target.substr(target.find('?') + 1);
              std::string language, text;
              for (std::size_t at = 0; at < query.size();) {
                  // find returns npos for the last pair, which min turns into the end of the
                  // query.
                  const std::size_t end = std::min(query.find('&', at), query.size());
                  const std::string pair = query.substr(at, end - at);
                  // A pair without '=' gives the whole pair as both name and value.
                  const std::string name = pair.substr(0, pair.find('='));
                  const std::string value = httplib::detail::decode_url(pair.substr(pair.find('=') + 1), true);
                  (name == "lan" ? language : name == "text" ? text : unused_) = value;
                  at = end + 1;
              }
              // Requests are answered on the server's threads while the test reads texts() and
              // languages(), so one mutex guards the recorded lists and refuse_.
              const std::lock_guard lock(mutex_);
              languages_.push_back(language);
              texts_.push_back(text);
              // After refuse(), every request gets a JSON body instead of audio.
              if (refuse_)
                  return RawHttpServer::response("{\"err_msg\":\"no\"}", "Content-Type: application/json\r\n");
              return RawHttpServer::response(answer_, "Content-Type: audio/mpeg\r\n");
          })
    {
        // Two seconds of a tone at 24 kHz, as the host's own answers are MP3.
        const fs::path mp3 = scratch / "answer.mp3";
        const int fd = ::open(mp3.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
        AudioFileEncoder encoder(fd, AudioFileFormat::Mp3, 24000, 1);
        std::string pcm;
        // 48000 samples at 24000 Hz are two seconds; sin(i * 0.05) repeats every 2π / 0.05 ≈ 126
        // samples, about 191 Hz, at amplitude 8000.
        for (int i = 0; i < 48000; ++i) {
            const auto sample = static_cast<std::int16_t>(8000 * std::sin(i * 0.05));
            // Each sample's two bytes are appended in the machine's own byte order.
            pcm.append(reinterpret_cast<const char*>(&sample), 2);
        }
        encoder.write(pcm);
        encoder.finish();
        ::close(fd);
        // The encoded file is kept in memory as the one answer for every request, and the file
        // itself is removed.
        answer_ = TempDir::read(mp3);
        fs::remove(mp3);
    }
    std::string host() const { return "127.0.0.1:" + std::to_string(server_.port()); }
    std::vector<std::string> texts() const
    {
        const std::lock_guard lock(mutex_);
        return texts_;
    }
    std::vector<std::string> languages() const
    {
        const std::lock_guard lock(mutex_);
        return languages_;
    }
    void refuse()
    {
        const std::lock_guard lock(mutex_);
        refuse_ = true;
    }

private:
    mutable std::mutex mutex_;
    std::string answer_;
    std::vector<std::string> texts_;
    std::vector<std::string> languages_;
    // Receives any query parameter other than lan and text.
    std::string unused_;
    bool refuse_ = false;
    // Declared last, so it is destroyed first, before the mutex and lists its handler uses.
    RawHttpServer server_;
};

TEST_F(CommandLineProgramTest, TheWebVoiceSpeaksThroughTheSameHostSetting)
{
    WebVoiceHost host(dir_.path());
    const std::vector<std::string> environment{"LANGQUE_HOST_WEB_TTS=" + host.host()};
    const ProgramResult result = run({"-v", "en", "-o", "web.flac", "Hello world. How are you?"}, {}, environment);
    ASSERT_EQ(result.status, 0) << result.err;
    // One request for the whole text, in the language the voice names.
    EXPECT_EQ(host.languages(), std::vector<std::string>{"en"});
    EXPECT_EQ(host.texts(), std::vector<std::string>{"Hello world. How are you?"});
    const AudioInfo info = audioInfo(file("web.flac"));
    EXPECT_EQ(info.rate, 24000);
    // The output keeps the 24 kHz of the answers; 2400 is 5% of the 48000 frames of one answer.
    EXPECT_NEAR(static_cast<double>(info.frames), 48000, 2400);

    // A text longer than one request goes in pieces, each cut at a sentence's end, spoken in order.
    std::string longText;
    // Sentences are added until the GBK form reaches 5000 bytes, more than two requests can hold.
    for (int i = 0; gbk(longText).size() < 5000; ++i)
        longText += "这是第" + std::to_string(i) + "句话。";
    const ProgramResult pieces = run({"-v", "zh", "-o", "long.wav", longText}, {}, environment);
    ASSERT_EQ(pieces.status, 0) << pieces.err;
    const std::vector<std::string> texts = host.texts();
    ASSERT_GE(texts.size(), 4u);
    std::string joined;
    // Starts at 1: texts[0] is the earlier English run, since the server keeps every request.
    for (std::size_t i = 1; i < texts.size(); ++i) {
        EXPECT_LE(gbk(texts[i]).size(), 2048u);
        EXPECT_TRUE(texts[i].ends_with("。")) << texts[i];
        joined += texts[i];
    }
    EXPECT_EQ(joined, longText);
    // Each piece is answered with the same 48000-frame MP3, so four pieces give exactly 192000
    // frames.
    EXPECT_EQ(audioInfo(file("long.wav")).frames, 48000LL * static_cast<long long>(texts.size() - 1));

    host.refuse();
    // A refused request ends with status 4 and leaves no output file.
    const ProgramResult refused = run({"-v", "en", "-o", "no.wav", "Hello"}, {}, environment);
    EXPECT_EQ(refused.status, 4);
    expectOneLineMessage(refused.err);
    EXPECT_FALSE(fs::exists(file("no.wav")));
    const ProgramResult unreachable =
        run({"-v", "en", "-o", "no.wav", "Hello"}, {}, {"LANGQUE_HOST_WEB_TTS=127.0.0.1:1"});
    EXPECT_EQ(unreachable.status, 4);
    expectOneLineMessage(unreachable.err);
}

} // namespace
