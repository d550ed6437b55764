// Numbers, dates and units sound like their written-out Chinese reading,
// through the six functions: the audio of the written text against the audio
// of the reading, spoken by the same voice.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "support/MscRun.h"

using namespace msctest;

namespace {

class NumberReadingTest : public EngineTest {
protected:
    static Pcm speak(const std::string& text, const char* rdn, const char* voice = "xiaoyan", const char* ttp = "text")
    {
        const Synthesis s = synthesize(params({{"vcn", voice}, {"rdn", rdn}, {"ttp", ttp}}), text);
        EXPECT_TRUE(s.complete()) << s.putError << " " << s.getError;
        return s.pcm;
    }
    // espeak-ng carries a little state from one text to the next, so alike means nearly alike.
    static void expectAlike(const Pcm& heard, const Pcm& reading)
    {
        EXPECT_NEAR(seconds(heard), seconds(reading), 0.03 * seconds(reading) + 0.01);
        EXPECT_GT(envelopeCorrelation(heard, reading), 0.95);
    }
};

TEST_F(NumberReadingTest, WrittenNumbersSoundLikeTheirReading)
{
    struct Row {
        const char* text;
        const char* rdn;
        const char* reading;
    };
    const Row rows[] = {
        {"12345", "0", "一万二千三百四十五"},
        {"2026年", "0", "二零二六年"},
        {"3.14", "0", "三点一四"},
        {"50%", "0", "百分之五十"},
        {"-5℃", "0", "负五摄氏度"},
        {"１２３４５", "0", "一万二千三百四十五"},
        {"2026年12月12日12:30", "2", "二零二六年十二月十二日十二点半"},
        {"电话13800138000", "0", "电话幺三八零零幺三八零零零"},
        {"3-5天", "0", "三到五天"},
        {"3/4", "0", "四分之三"},
        {"客服电话10086", "0", "客服电话幺零零八六"},
        {"1+1=2", "2", "一加一等于二"},
        {"1000个和1000", "3", "一千个和一零零零"},
        {"¥1005", "1", "一千零五元"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.text) + " rdn=" + row.rdn);
        expectAlike(speak(row.text, row.rdn), speak(row.reading, "0"));
    }
    // The comparison tells readings apart.
    const Pcm value = speak("12345", "0"), digits = speak("一二三四五", "0");
    EXPECT_TRUE(std::abs(seconds(value) - seconds(digits)) > 0.1 * seconds(digits)
                || envelopeCorrelation(value, digits) < 0.8);
}

// espeak-ng's Mandarin voice pauses on ，。 but not on "," or "." between
// Chinese words, nor on a single line break.
TEST_F(NumberReadingTest, AsciiPunctuationAndLineBreaksPauseInChinese)
{
    const Pcm unbroken = speak("你好你好", "0");
    for (const char* text : {"你好,你好", "你好\n你好", "你好.你好", "你好．你好"}) {
        SCOPED_TRACE(text);
        EXPECT_GT(seconds(speak(text, "0")), seconds(unbroken) + 0.1);
    }
    expectAlike(speak("你好,你好", "0"), speak("你好，你好", "0"));
    expectAlike(speak("你去北京?", "0"), speak("你去北京？", "0"));
}

TEST_F(NumberReadingTest, EnglishVoicesReadNumbersInEnglish)
{
    // Not as Chinese characters: the Mandarin reading is another sound.
    const Pcm english = speak("12345 apples", "0", "henry");
    const Pcm chinese = speak("一万二千三百四十五 apples", "0", "henry");
    EXPECT_TRUE(std::abs(seconds(english) - seconds(chinese)) > 0.1 * seconds(chinese)
                || envelopeCorrelation(english, chinese) < 0.8);
    expectAlike(speak("12345 apples", "1", "henry"), english);
    expectAlike(speak("call 110", "2", "henry"), speak("call 1 1 0", "0", "henry"));
    expectAlike(speak("ＣＡＬＬ １１０", "0", "henry"), speak("CALL 110", "0", "henry"));
}

TEST_F(NumberReadingTest, CharacterReferencesInSsmlAreNotDigits)
{
    const Pcm hello = speak("<speak>你好</speak>", "0", "xiaoyan", "ssml");
    for (const char* rdn : {"0", "1", "2", "3"}) {
        SCOPED_TRACE(rdn);
        expectAlike(speak("<speak>&#20320;&#22909;</speak>", rdn, "xiaoyan", "ssml"), hello);
    }
    expectAlike(speak("<speak>气温<break time=\"200ms\"/>-5℃</speak>", "2", "xiaoyan", "ssml"),
                speak("<speak>气温<break time=\"200ms\"/>负五摄氏度</speak>", "0", "xiaoyan", "ssml"));
}

} // namespace
