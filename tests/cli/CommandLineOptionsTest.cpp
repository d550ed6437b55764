/*
 * Checks the command-line parser and the choice between window and command-line use.
 * ParseCommandLine takes the argument words and returns a ParsedCommandLine, whose ok() and error
 * report refusal and whose options carry the action, file, output, voice as engine type plus
 * index, speed, volume, number reading, background sound, encoding and text. The accepted values
 * shown here mark the edges that the refusal list tests one step beyond. ChooseFace decides from
 * the raw arguments alone and opens the window only for no arguments or a single existing regular
 * file.
 */
#include "cli/CommandLineOptions.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

using Action = CommandLineOptions::Action;

// Splits at every single space, so two spaces give an empty word between them. A trailing space
// adds nothing: "a " gives just "a", and an empty line gives no words.
std::vector<std::string> words(const std::string& line)
{
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < line.size()) {
        const std::size_t end = line.find(' ', at);
        out.push_back(line.substr(at, end == std::string::npos ? std::string::npos : end - at));
        at = end == std::string::npos ? line.size() : end + 1;
    }
    return out;
}

// Mixes the forms: a separate value (-f in.txt), an attached "=" (--output=), a value glued to a
// short option (-s4), and a number word (完全字符串, read as 2).
TEST(CommandLineOptionsTest, TakesEachOptionInItsForms)
{
    const ParsedCommandLine parsed = ParseCommandLine(
        words("-f in.txt --output=out.FLAC -v xiaoyu -s4 --volume 0 --numbers 完全字符串 --background 11 "
              "--encoding UTF-16LE"));
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    const CommandLineOptions& options = parsed.options;
    EXPECT_EQ(options.action, Action::Speak);
    EXPECT_EQ(options.file, std::filesystem::path("in.txt"));
    EXPECT_EQ(options.output, std::filesystem::path("out.FLAC"));
    EXPECT_EQ(options.engineType, 0);
    // The code is matched regardless of case and selects engine type 0.
    EXPECT_EQ(options.voiceIndex, 15); // 小宇 in the Chinese table
    EXPECT_EQ(options.speed, 4);
    EXPECT_EQ(options.volume, 0);
    EXPECT_EQ(options.numberReading, 2);
    EXPECT_EQ(options.backgroundSound, 11);
    EXPECT_EQ(options.encoding, InputEncoding::Utf16Le);
    EXPECT_FALSE(options.text);
}

TEST(CommandLineOptionsTest, VoicesByCodeOrNameAcrossEngineTypes)
{
    struct Case {
        std::string name;
        int engineType;
        int voiceIndex;
    };
    // Codes match regardless of case; a Chinese name, with or without its parenthetical, finds the
    // same entry; the table that holds the name sets the engine type. The trailing "x" is the text
    // to speak.
    for (const Case& c : {Case{"XIAOYAN", 0, 0}, Case{"小宇", 0, 15}, Case{"henry", 1, 2}, Case{"vixm", 2, 0},
                          Case{"en", 3, 6}, Case{"小宇(青年男声)", 0, 15}}) {
        SCOPED_TRACE(c.name);
        const ParsedCommandLine parsed = ParseCommandLine({"-v", c.name, "x"});
        ASSERT_TRUE(parsed.ok()) << parsed.error;
        EXPECT_EQ(parsed.options.engineType, c.engineType);
        EXPECT_EQ(parsed.options.voiceIndex, c.voiceIndex);
    }
}

TEST(CommandLineOptionsTest, TextFromArgumentStandardInputOrAfterDoubleDash)
{
    ParsedCommandLine parsed = ParseCommandLine({"-s", "1", "你好"});
    ASSERT_TRUE(parsed.ok());
    EXPECT_EQ(parsed.options.text, "你好");
    // A lone "-" is kept as the file path.
    parsed = ParseCommandLine({"-"});
    ASSERT_TRUE(parsed.ok());
    EXPECT_EQ(parsed.options.file, std::filesystem::path("-"));
    // After "--" even an option-like word is text.
    parsed = ParseCommandLine({"--", "-v"});
    ASSERT_TRUE(parsed.ok());
    EXPECT_EQ(parsed.options.text, "-v");
    // --pinyin needs neither text nor a file.
    parsed = ParseCommandLine({"--pinyin"});
    ASSERT_TRUE(parsed.ok());
    EXPECT_EQ(parsed.options.action, Action::Pinyin);
    EXPECT_FALSE(parsed.options.text);
    EXPECT_FALSE(parsed.options.file);
    // Help outranks everything else asked for.
    parsed = ParseCommandLine({"--pinyin", "--list-voices", "-h", "--version"});
    ASSERT_TRUE(parsed.ok());
    EXPECT_EQ(parsed.options.action, Action::Help);
}

TEST(CommandLineOptionsTest, RefusesWhatIsNoUsage)
{
    // Values one step past the accepted edges are refused: speed 5 against 4, volume −1 against 0,
    // background 12 against 11. So are two texts, a file together with text, a repeated -f, output
    // alongside --pinyin, and leading zeros in -s 0001.
    for (const std::string line : {"--nope", "-x", "-o", "-o out.txt", "-o out", "-v nobody", "-s 5", "-s fast",
                                   "--volume -1", "--numbers 4", "--background 12", "--encoding latin1", "--pinyin=1",
                                   "a b", "-f a.txt text", "-f a -f b", "--pinyin -o a.wav", "-s 0001"}) {
        SCOPED_TRACE(line);
        const ParsedCommandLine parsed = ParseCommandLine(words(line));
        EXPECT_FALSE(parsed.ok());
    }
}

// A directory, a file followed by an option, -f with a file, and plain text all go to the command
// line.
TEST(CommandLineOptionsTest, OnlyALoneRegularFileOpensTheWindow)
{
    TempDir dir;
    TempDir::write(dir.file("a.txt"), "x");
    const std::string file = dir.file("a.txt").string();
    EXPECT_EQ(ChooseFace({}), ProgramFace::Window);
    EXPECT_EQ(ChooseFace({file}), ProgramFace::WindowWithFile);
    EXPECT_EQ(ChooseFace({dir.path().string()}), ProgramFace::CommandLine);
    EXPECT_EQ(ChooseFace({file, "-o"}), ProgramFace::CommandLine);
    EXPECT_EQ(ChooseFace({"-f", file}), ProgramFace::CommandLine);
    EXPECT_EQ(ChooseFace({"你好"}), ProgramFace::CommandLine);
}

} // namespace
