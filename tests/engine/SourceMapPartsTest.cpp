// Tracing what espeak-ng is given back to the text as put: the map of each
// stage, the plan's segments traced through all of them, and the audio
// pieces that end where words begin.
#include <gtest/gtest.h>

#include <iconv.h>

#include <chrono>
#include <string>
#include <vector>

#include "AudioPipeline.h"
#include "MandarinLexicon.h"
#include "MandarinReader.h"
#include "SourceMap.h"
#include "SpeechPlan.h"
#include "SsmlFilter.h"
#include "TextDecoder.h"
#include "VoiceTable.h"

namespace {

std::string convert(std::string_view utf8, const char* to)
{
    const iconv_t cd = iconv_open(to, "UTF-8");
    std::string out(utf8.size() * 4 + 8, '\0');
    char* in = const_cast<char*>(utf8.data());
    std::size_t inLeft = utf8.size(), outLeft = out.size();
    char* at = out.data();
    iconv(cd, &in, &inLeft, &at, &outLeft);
    iconv_close(cd);
    out.resize(out.size() - outLeft);
    return out;
}

TEST(SourceMap, PartsMapToTheirStartAndNeverGoBack)
{
    msc::SourceMap map;
    map.add(0, 0);
    map.add(3, 2);  // a copied character
    map.add(6, 4);  // a reading of six bytes for "12"
    map.add(12, 3); // going back: moved up to 4
    map.add(12, 6); // same place: the later point wins
    map.finish(15, 9);
    const std::pair<std::size_t, std::size_t> rows[] = {{0, 0},  {2, 0},  {3, 2},  {5, 2}, {6, 4},
                                                        {11, 4}, {12, 6}, {15, 9}, {99, 9}};
    for (const auto& [made, from] : rows)
        EXPECT_EQ(map.at(made), from) << made;

    // Followed by an earlier stage that doubled every byte.
    msc::SourceMap doubled;
    for (std::size_t i = 0; i <= 9; ++i)
        doubled.add(2 * i, i);
    const msc::SourceMap both = doubled.then(map);
    EXPECT_EQ(both.at(7), 2u);  // byte 3 of the middle text
    EXPECT_EQ(both.at(13), 4u); // byte 6
    EXPECT_EQ(both.at(30), 4u); // byte 9, inside the reading

    // Copied UTF-8: every character its own part, its continuation bytes inside it.
    const msc::SourceMap copied = msc::SourceMap::copied("a好b", 10);
    const std::size_t expected[] = {10, 11, 11, 11, 14, 15};
    for (std::size_t made = 0; made < std::size(expected); ++made)
        EXPECT_EQ(copied.at(made), expected[made]) << made;
}

TEST(SourceMap, DecodedCharactersMapToWhereTheyStartInEveryEncoding)
{
    struct Row {
        const char* encoding; // iconv's name
        msc::TextEncoding tte;
        std::string mark;
    };
    const std::string text = "好a𠮷。\r\n銀 é";
    const Row rows[] = {
        {"GB18030", msc::TextEncoding::Gb18030, ""},          {"GB18030", msc::TextEncoding::Auto, ""},
        {"UTF-8", msc::TextEncoding::Utf8, "\xEF\xBB\xBF"},   {"UTF-8", msc::TextEncoding::Auto, ""},
        {"UTF-16LE", msc::TextEncoding::Utf16Le, "\xFF\xFE"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.encoding) + (row.mark.empty() ? "" : " with its byte order mark"));
        std::string bytes = row.mark;
        std::vector<std::size_t> starts; // each character's start in bytes, in order
        std::vector<std::size_t> decodedStarts;
        std::size_t decoded = 0;
        for (std::size_t pos = 0; pos < text.size();) {
            std::size_t length = 1;
            while (pos + length < text.size() && (static_cast<unsigned char>(text[pos + length]) & 0xC0) == 0x80)
                ++length;
            starts.push_back(bytes.size());
            decodedStarts.push_back(decoded);
            bytes += convert(text.substr(pos, length), row.encoding);
            decoded += length;
            pos += length;
        }
        std::string utf8;
        msc::SourceMap map;
        ASSERT_EQ(msc::decodeText(bytes, row.tte, utf8, &map), 0);
        ASSERT_EQ(utf8, text);
        for (std::size_t i = 0; i < starts.size(); ++i)
            EXPECT_EQ(map.at(decodedStarts[i]), starts[i]) << "character " << i;
        EXPECT_EQ(map.at(utf8.size()), bytes.size());
    }
}

const msc::MandarinLexicon& lexicon()
{
    static const auto loaded = msc::MandarinLexicon::load(LANGQUE_SOURCE_DIR "/engine/data/mandarin.lex");
    EXPECT_NE(loaded, nullptr);
    return *loaded;
}

// The planned text from where a word that espeak-ng is given came from.
std::string tracedBack(const std::vector<msc::SpeechSegment>& segments, const std::string& planned,
                       const std::string& word)
{
    for (const msc::SpeechSegment& segment : segments) {
        const std::size_t at = segment.text.find(word);
        if (at != std::string::npos)
            return planned.substr(segment.source.at(at));
    }
    return "(not spoken)";
}

TEST(SourceMap, EveryWordSpokenIsTracedBackToItsPlaceInThePlannedText)
{
    struct Row {
        const char* voice;
        bool ssml;
        const char* text;
        const char* word;   // as espeak-ng is given it
        const char* origin; // how the text it came from starts
    };
    const Row rows[] = {
        {"xiaoyan", false, "我们去银行。", "yin2", "银行。"},
        {"xiaoyan", false, "我们去银行。", "hang2", "银行。"}, // a word's syllables are one part
        {"xiaoyan", false, "今天是3-5天。", "san1", "3-5天"},
        {"xiaoyan", false, "今天是3-5天。", "wu3", "3-5天"},
        {"xiaoyan", false, "今天是3-5天。", "tian1。", "天。"},
        {"xiaoyan", false, "ＡＢＣ公司，你好吗?", "hao3", "好吗?"},
        {"xiaoyan", false, "ＡＢＣ公司，你好吗?", "<prosody", "吗?"}, // the raised syllable
        {"xiaoyan", false, "我爱Python和C++。", "Python", "Python和"},
        {"xiaoyan", false, "电话：010-12345678", "yao1", "010-12345678"},
        {"henry", false, "Hello 12 friends", "friends", "friends"},
        {"xiaoyan", true, "<speak>你<emphasis level=\"strong\">好</emphasis>，世界</speak>", "shi4", "世界</speak>"},
        {"xiaoyan", true, "<speak>我买了3个<prosody rate=\"slow\">苹果</prosody></speak>", "ping2", "苹果</prosody>"},
        {"xiaoyan", true, "<speak>你好，world！</speak>", "world", "world！"},
        {"xiaoyan", true, "<speak>你好，world！</speak>", "<voice", "world！"},
        {"xiaoyan", true, "<speak>a &amp; b，好的</speak>", "&amp;", "&amp; b"},
        {"xiaoyan", true, "<speak>a &amp; b，好的</speak>", "hao3", "好的</speak>"},
    };
    const msc::MandarinReader reader(lexicon(), nullptr);
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.text) + " / " + row.word);
        std::string planned = row.text;
        msc::SourceMap filtered;
        if (row.ssml)
            planned = msc::sanitizeSsml(row.text, &filtered);
        const auto segments = msc::planSpeech(*msc::findVoice(row.voice), planned, row.ssml, 0, &reader);
        if (!row.ssml) {
            EXPECT_TRUE(tracedBack(segments, planned, row.word).starts_with(row.origin))
                << tracedBack(segments, planned, row.word);
            continue;
        }
        // SSML is traced on through the filter to the text as written.
        std::vector<msc::SpeechSegment> traced = segments;
        for (msc::SpeechSegment& segment : traced)
            segment.source = segment.source.then(filtered);
        EXPECT_TRUE(tracedBack(traced, row.text, row.word).starts_with(row.origin))
            << tracedBack(traced, row.text, row.word);
    }
}

TEST(SourceMap, AudioPiecesEndWhereWordsBeginAndTellHowFarTheyReach)
{
    // One second of the back end's 22050 Hz to 16000 Hz, words at 0.2 s, 0.3 s and 0.9 s.
    msc::AudioQueue queue;
    msc::AudioPipeline pipeline(22050, 16000, 1.0, 0, queue);
    ASSERT_TRUE(pipeline.ready());
    pipeline.mark(4410, 3);
    pipeline.mark(6615, 7);
    pipeline.mark(19845, 12);
    const std::vector<std::int16_t> silence(22050, 0);
    pipeline.feed(silence.data(), silence.size());
    pipeline.finish();
    std::vector<std::pair<std::size_t, std::size_t>> pieces; // end sample, reached
    std::size_t end = 0;
    for (;;) {
        msc::AudioQueue::Samples samples;
        const auto taken = queue.take(samples, std::chrono::milliseconds(0));
        if (taken.piece) {
            end += samples.size();
            pieces.emplace_back(end, taken.reached);
        }
        if (taken.last)
            break;
    }
    const std::vector<std::pair<std::size_t, std::size_t>> expected{
        {3200, 3}, {4800, 7}, {8000 + 4800, 7}, {14400, 12}, {16000, 12}};
    EXPECT_EQ(pieces, expected);
}

} // namespace
