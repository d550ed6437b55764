// How far in the text the audio handed out has come (msc_AudioTextOffset):
// offsets into the text as put, in its own encoding, growing word by word
// with the pieces and ending at the text's length.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "support/MscRun.h"

using namespace msctest;

namespace {

struct OffsetCase {
    const char* name;
    std::string utf8;
    const char* encoding; // for iconv
    const char* tte;
    bool ssml = false;
    const char* voice = "xiaoyan";
    std::string byteOrderMark = {};
};

// The text as put, and where each of its characters starts in it (index:
// the character's number in the UTF-8 text; one more for the end).
struct Encoded {
    std::string bytes;
    std::vector<std::size_t> starts;
    std::vector<std::size_t> utf8Starts; // the same characters in the UTF-8 text
};

Encoded encodeByCharacter(const OffsetCase& c)
{
    Encoded out{c.byteOrderMark, {}, {}};
    for (std::size_t pos = 0; pos < c.utf8.size();) {
        std::size_t length = 1;
        while (pos + length < c.utf8.size() && (static_cast<unsigned char>(c.utf8[pos + length]) & 0xC0) == 0x80)
            ++length;
        out.starts.push_back(out.bytes.size());
        out.utf8Starts.push_back(pos);
        out.bytes += encode(c.utf8.substr(pos, length), c.encoding);
        pos += length;
    }
    out.starts.push_back(out.bytes.size());
    out.utf8Starts.push_back(c.utf8.size());
    return out;
}

bool isSentenceEnd(const std::string& utf8, std::size_t pos)
{
    for (const std::string_view mark : {"。", "！", "？", ".", "!", "?"}) {
        if (utf8.compare(pos, mark.size(), mark) == 0)
            return true;
    }
    return false;
}

// Character numbers where sentences start: the first letter or Chinese
// character after the previous sentence's end, markup and spaces skipped.
std::vector<std::size_t> sentenceStarts(const std::string& utf8, const std::vector<std::size_t>& utf8Starts)
{
    std::vector<std::size_t> starts;
    bool looking = true;
    bool inTag = false;
    for (std::size_t i = 0; i + 1 < utf8Starts.size(); ++i) {
        const std::size_t pos = utf8Starts[i];
        const auto byte = static_cast<unsigned char>(utf8[pos]);
        if (byte == '<')
            inTag = true;
        if (inTag) {
            inTag = byte != '>';
            continue;
        }
        const bool word = byte >= 0xE0 || (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
        if (looking && word) {
            starts.push_back(i);
            looking = false;
        }
        if (isSentenceEnd(utf8, pos))
            looking = true;
    }
    return starts;
}

void PrintTo(const OffsetCase& c, std::ostream* out)
{
    *out << c.name;
}

class TextOffsetTest : public EngineTest, public ::testing::WithParamInterface<OffsetCase> {};

TEST_P(TextOffsetTest, OffsetsGrowByWordsInsideTheTextAsPutAndEndAtItsLength)
{
    const OffsetCase& c = GetParam();
    const Encoded text = encodeByCharacter(c);
    ASSERT_FALSE(text.bytes.empty());
    const Synthesis run = synthesize(
        params({{"vcn", c.voice}, {"tte", c.tte}, {"ttp", c.ssml ? "ssml" : "text"}, {"auf", "audio/L16;rate=16000"}}),
        text.bytes);
    ASSERT_TRUE(run.complete()) << run.putError << " " << run.getError;
    EXPECT_TRUE(run.offsetErrors.empty());
    ASSERT_FALSE(run.progress.empty());
    EXPECT_EQ(run.progress.back().offset, text.bytes.size());
    EXPECT_EQ(run.progress.back().samples, run.pcm.size());

    // Every offset is where a character starts (or the end), never inside markup.
    std::set<std::size_t> allowed(text.starts.begin(), text.starts.end());
    allowed.insert(0);
    bool inTag = false;
    for (std::size_t i = 0; i + 1 < text.starts.size(); ++i) {
        const char first = c.utf8[text.utf8Starts[i]];
        if (c.ssml && inTag)
            allowed.erase(text.starts[i]);
        if (first == '<')
            inTag = true;
        else if (first == '>')
            inTag = false;
    }
    unsigned previous = 0;
    std::set<unsigned> distinct;
    for (const auto& step : run.progress) {
        EXPECT_GE(step.offset, previous) << "after " << step.samples << " samples";
        EXPECT_TRUE(allowed.count(step.offset)) << step.offset << " is no place a character starts";
        previous = step.offset;
        distinct.insert(step.offset);
    }

    // Each sentence's first word is reached on its own, at a piece's end that
    // follows the pause before it, in the order of the text.
    const std::vector<std::size_t> sentences = sentenceStarts(c.utf8, text.utf8Starts);
    ASSERT_GE(sentences.size(), 3u);
    EXPECT_GE(distinct.size(), 2 * sentences.size()) << "more than one step per sentence";
    std::size_t reachedBefore = 0;
    for (std::size_t k = 1; k < sentences.size(); ++k) {
        const std::size_t offset = text.starts[sentences[k]];
        SCOPED_TRACE("sentence " + std::to_string(k) + " at byte " + std::to_string(offset));
        const auto step =
            std::find_if(run.progress.begin(), run.progress.end(), [&](const auto& s) { return s.offset == offset; });
        ASSERT_NE(step, run.progress.end()) << "no piece ends where the sentence starts";
        EXPECT_GT(step->samples, reachedBefore);
        EXPECT_LT(step->samples, run.pcm.size());
        reachedBefore = step->samples;
        // The 60 ms before a sentence's first word are the pause after the last one.
        const std::size_t quiet = 16000 * 60 / 1000;
        ASSERT_GT(step->samples, quiet);
        const std::span<const std::int16_t> before(run.pcm.data() + step->samples - quiet, quiet);
        EXPECT_LT(rms(before), 0.1 * rms(run.pcm));
    }
}

const std::string kChinese = "今天是2026年12月12日，天气很好。我们去银行取了3-5万元！你明天来吗？";

INSTANTIATE_TEST_SUITE_P(
    Encodings, TextOffsetTest,
    ::testing::Values(OffsetCase{"Gbk", kChinese, "GBK", "GBK"}, OffsetCase{"Gb2312", kChinese, "GBK", "GB2312"},
                      OffsetCase{"Utf8", kChinese, "UTF-8", "UTF8"},
                      OffsetCase{"Utf16", kChinese, "UTF-16LE", "UNICODE"},
                      OffsetCase{"AutoUtf8WithMark", kChinese, "UTF-8", "AUTO", false, "xiaoyan", "\xEF\xBB\xBF"},
                      OffsetCase{"Big5", "今天天氣很好。我們去銀行吧！你明天來嗎？", "BIG5", "BIG5"},
                      // 𠮷 takes four bytes in GB18030, two UTF-16 units.
                      OffsetCase{"Gb18030FourBytes", "吉𠮷的天气很好。我们去吧！你来吗？", "GB18030", "GB18030"},
                      OffsetCase{"Utf16FourBytes", "吉𠮷的天气很好。我们去吧！你来吗？", "UTF-16LE", "UNICODE"},
                      OffsetCase{"Ssml",
                                 "<speak>今天<emphasis>天气</emphasis>很好。<break time=\"200ms\"/>"
                                 "我们去<prosody rate=\"slow\">银行</prosody>吧&lt;好&gt;！"
                                 "<!-- 注释 -->你明天&#26469;吗？</speak>",
                                 "GBK", "GBK", true},
                      OffsetCase{"SsmlUtf16", "<speak>今天天气很好。<s>我们去银行吧！</s>你明天来吗？</speak>",
                                 "UTF-16LE", "UNICODE", true},
                      OffsetCase{"MixedScripts", "我喜欢Python编程。我们用它写程序，很有趣！你也来学C吗？", "GBK",
                                 "GBK"},
                      OffsetCase{"English", "Hello there, my friend. How are you today? Fine, thanks!", "GBK", "GBK",
                                 false, "henry"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(EngineTest, OffsetStartsAtZeroForEachTextAndTellsItsFailures)
{
    unsigned offset = 77;
    EXPECT_EQ(msc_AudioTextOffset(nullptr, &offset), MSC_ERROR_INVALID_PARAMETER);
    EXPECT_EQ(offset, 0u);
    EXPECT_EQ(msc_AudioTextOffset("msc-session-999999", &offset), MSC_ERROR_UNKNOWN_SESSION);
    int error = -1;
    const char* id = QTTSSessionBegin(params({{"tte", "UTF8"}}).c_str(), &error);
    ASSERT_NE(id, nullptr);
    EXPECT_EQ(msc_AudioTextOffset(id, &offset), MSC_ERROR_NO_TEXT);
    EXPECT_EQ(msc_AudioTextOffset(id, nullptr), MSC_ERROR_NO_TEXT);

    // Texts one after another: each starts again at 0 and ends at its own length,
    // also one with nothing to say but its spaces and marks.
    for (const std::string text : {"你好，世界。再见！", "好。", " 。 ，  "}) {
        SCOPED_TRACE(text);
        ASSERT_EQ(QTTSTextPut(id, text.data(), static_cast<unsigned>(text.size()), ""), MSC_OK);
        offset = 77;
        EXPECT_EQ(msc_AudioTextOffset(id, &offset), MSC_OK);
        EXPECT_EQ(offset, 0u);
        Synthesis run;
        collect(id, run);
        ASSERT_EQ(run.finalStatus, 2);
        EXPECT_EQ(msc_AudioTextOffset(id, &offset), MSC_OK);
        EXPECT_EQ(offset, text.size());
    }
    // The id the session handed out goes with it: an ended session is asked for by a copy.
    const std::string ended = id;
    ASSERT_EQ(QTTSSessionEnd(id, ""), MSC_OK);
    EXPECT_EQ(msc_AudioTextOffset(ended.c_str(), &offset), MSC_ERROR_UNKNOWN_SESSION);
}

TEST_F(EngineTest, TheLongestTextWithEveryKindOfReadingEndsAtItsLength)
{
    // 2048 bytes of GBK whose reading is several times longer, ending in spaces.
    const std::string sentence = encode("电话010-12345678，3.5%的人在2026年12月12日12:30买了1/3个VIP卡！", "GBK");
    std::string text;
    while (text.size() + sentence.size() < 2048)
        text += sentence;
    text += std::string(2048 - text.size(), ' ');
    const Synthesis run = synthesize(params({{"tte", "GBK"}}), text);
    ASSERT_TRUE(run.complete());
    ASSERT_FALSE(run.progress.empty());
    unsigned previous = 0;
    for (const auto& step : run.progress) {
        ASSERT_GE(step.offset, previous);
        ASSERT_LE(step.offset, text.size());
        previous = step.offset;
    }
    EXPECT_EQ(run.progress.back().offset, text.size());
    // Half-way through the audio, the text is not yet at its end nor still at its start.
    const auto middle = std::find_if(run.progress.begin(), run.progress.end(),
                                     [&](const auto& s) { return s.samples >= run.pcm.size() / 2; });
    EXPECT_GT(middle->offset, text.size() / 4);
    EXPECT_LT(middle->offset, text.size() * 3 / 4);
}

} // namespace
