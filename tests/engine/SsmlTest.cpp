// SSML through the six functions: no element opens a file or starts a
// program, and no session's markup reaches the next.
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "support/MscRun.h"

using namespace msctest;
namespace fs = std::filesystem;

namespace {

// Snapshots the names in the system temp directory, so names that appear during a test can be
// found by set difference.
std::set<std::string> tempEntries()
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(fs::temp_directory_path()))
        names.insert(entry.path().filename());
    return names;
}

// Each process gets its own work directory under temp, named with its pid, so parallel runs do not
// share files; TearDown removes it.
class SsmlTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        dir_ = fs::temp_directory_path() / ("langque-ssml-" + std::to_string(getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override
    {
        // The work directory is removed before the base teardown runs.
        fs::remove_all(dir_);
        EngineTest::TearDown();
    }
    fs::path dir_;
};

// Each audio src, whether plain or resolved against xml:base, must sound like the reference in
// which the alternative text stands inline. Length must be within 3% and envelope correlation
// above 0.95. This shows the alternative was spoken and no source was read.
TEST_F(SsmlTest, AudioSpeaksItsAlternativeAndTouchesNoFile)
{
    const fs::path marker = dir_ / "ran";
    // An existing file whose name runs a command when a shell sees it.
    const fs::path commandName = dir_ / ("a$(touch " + marker.string() + ").txt");
    const fs::path textFile = dir_ / "words.wav";
    // These files exist but hold no sound, so reading them would change the audio.
    std::ofstream(commandName) << "not a sound";
    std::ofstream(textFile) << "plain text, not RIFF";
    const std::string ssml = params({{"ttp", "ssml"}});
    const Synthesis expected = synthesize(ssml, "<speak>前面替代的话后面</speak>");
    ASSERT_TRUE(expected.complete());
    // Taken after the reference run, so only files made by the audio cases count as new.
    const std::set<std::string> before = tempEntries();
    // The sources cover a name with shell command substitution, a non-RIFF .wav, endless devices,
    // process memory, a missing relative file and a URL.
    for (const std::string& src :
         {commandName.string(), textFile.string(), std::string("/dev/zero"), std::string("/dev/urandom"),
          std::string("/proc/self/mem"), std::string("missing.wav"), std::string("http://127.0.0.1:9/x.wav")}) {
        SCOPED_TRACE(src);
        for (const std::string& text :
             {"<speak>前面<audio src=\"" + src + "\">替代的话</audio>后面</speak>",
              "<speak xml:base=\"" + dir_.string() + "\">前面<audio src='" + src + "'>替代的话</audio>后面</speak>"}) {
            const Synthesis s = synthesize(ssml, text);
            ASSERT_TRUE(s.complete()) << s.putError << " " << s.getError;
            EXPECT_NEAR(seconds(s.pcm), seconds(expected.pcm), 0.03 * seconds(expected.pcm));
            EXPECT_GT(envelopeCorrelation(s.pcm, expected.pcm), 0.95);
        }
    }
    // The marker exists only if some shell expanded the $(touch ...) in a name.
    EXPECT_FALSE(fs::exists(marker));
    // espeak-ng would convert into /tmp/espeakXXXXXX (other programs share the directory).
    for (const std::string& name : tempEntries())
        if (!before.contains(name)) {
            // A new temp entry starting with "espeak" would be a conversion file left by an audio
            // element.
            EXPECT_FALSE(name.starts_with("espeak")) << name;
        }
}

// Commands, traversal paths and extreme numbers placed in other elements' attributes must still
// give between 0.2 and 15 s of audio. They must also never create the marker.
TEST_F(SsmlTest, OtherElementsOpenNothingAndRunNothing)
{
    const fs::path marker = dir_ / "ran";
    const std::string run = "$(touch " + marker.string() + ")";
    const std::string ssml = params({{"ttp", "ssml"}});
    const std::string texts[] = {
        "<speak><voice name=\"../../../.." + dir_.string() + "/x\">好</voice></speak>",
        "<speak><voice name=\"" + run + "\" gender=\"female\" age=\"5\" variant=\"99\">好</voice></speak>",
        "<speak><phoneme alphabet=\"espeak\" ph=\"" + run + "[[a]]\">好</phoneme></speak>",
        "<speak><say-as interpret-as=\"tts:digits\" detail=\"999999999\">12345</say-as></speak>",
        "<speak><say-as interpret-as=\"tts:key\">" + run + "</say-as></speak>",
        "<speak><prosody rate=\"0.0001\" pitch=\"99999999Hz\" volume=\"+99999999\">好</prosody></speak>",
        "<speak><mark name=\"" + run + "\"/>好<lexicon uri=\"" + dir_.string() + "\"/></speak>",
        "<speak><p xml:lang=\"" + run + "\">好</p></speak>",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        const Synthesis s = synthesize(ssml, text);
        ASSERT_TRUE(s.complete());
        EXPECT_GT(seconds(s.pcm), 0.2);
        EXPECT_LT(seconds(s.pcm), 15);
    }
    EXPECT_FALSE(fs::exists(marker));
}

TEST_F(SsmlTest, LongBreaksAndDeepNestingAreBounded)
{
    const std::string ssml = params({{"ttp", "ssml"}});
    // Under 12 s leaves room for two syllables plus a break clamped to 10000ms, the cap shown in
    // the filter test.
    const Synthesis pause = synthesize(ssml, "<speak>好<break time=\"999999999s\"/>好</speak>");
    ASSERT_TRUE(pause.complete());
    EXPECT_LT(seconds(pause.pcm), 12);
    std::string deep = "<speak>";
    // Twenty-five repeats of three tags give 75 unclosed nested elements; only completion is
    // checked.
    for (int i = 0; i < 25; ++i)
        deep += "<voice gender=\"female\"><prosody rate=\"+10%\"><s xml:lang=\"en\">";
    const Synthesis nested = synthesize(ssml, deep + "好");
    EXPECT_TRUE(nested.complete()) << nested.putError;
}

// Baselines are taken first; after each unclosed session, plain and SSML runs of the same sentence
// must match them. Any leftover prosody, pause or open element would shift length or shape.
TEST_F(SsmlTest, UnclosedMarkupDoesNotReachTheNextSession)
{
    const std::string ssml = params({{"ttp", "ssml"}});
    const std::string sentence = "今天天气很好，我们一起去公园散步。";
    const Synthesis plainBefore = synthesize(params(), sentence);
    const Synthesis ssmlBefore = synthesize(ssml, "<speak>" + sentence + "</speak>");
    ASSERT_TRUE(plainBefore.complete());
    ASSERT_TRUE(ssmlBefore.complete());
    const std::string unclosed[] = {
        "<speak>好<p><p><p><p><p><s><s>",
        "<speak><prosody rate=\"x-slow\" pitch=\"x-low\" volume=\"x-soft\">慢",
        "<speak><metadata>",
        "<speak><sub alias=\"替\">",
        "<speak><say-as interpret-as=\"characters\">ab",
        "<speak><audio src=\"x.wav\">好",
        "<speak><emphasis level=\"strong\"><tts:style field=\"punctuation\" mode=\"all\">好,",
    };
    for (const std::string& text : unclosed) {
        SCOPED_TRACE(text);
        ASSERT_TRUE(synthesize(ssml, text).complete());
        const Synthesis plain = synthesize(params(), sentence);
        const Synthesis marked = synthesize(ssml, "<speak>" + sentence + "</speak>");
        // A 2% length tolerance catches a slower rate or extra silence carried over.
        EXPECT_NEAR(seconds(plain.pcm), seconds(plainBefore.pcm), 0.02 * seconds(plainBefore.pcm));
        EXPECT_NEAR(seconds(marked.pcm), seconds(ssmlBefore.pcm), 0.02 * seconds(ssmlBefore.pcm));
        EXPECT_GT(envelopeCorrelation(marked.pcm, ssmlBefore.pcm), 0.95);
    }
}

} // namespace
