// The 36 voice codes: each speaks, the rows of the tables sound as they
// say (female above male, children and cartoons high), and no two alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "support/MscRun.h"

using namespace msctest;

namespace {

// Broad class of a voice; the pitch checks put Female above Male, and Child and Cartoon above both
// Male and the young women of table 0.
enum class Kind { Female, Male, Child, Cartoon };

// One voice code as the voice list shows it; kRows holds 36 rows, 23 in table 0, 5 in table 1 and
// 8 in table 2.
struct Row {
    const char* code;
    Kind kind;
    int table;               // 0 Chinese, 1 English, 2 dialect
    const char* description; // as the voice list shows it
};

const Row kRows[] = {
    {"xiaoyan", Kind::Female, 0, "青年女声"},
    {"xiaoqi", Kind::Female, 0, "青年女声"},
    {"aisxping", Kind::Female, 0, "青年女声"},
    {"aisjinger", Kind::Female, 0, "青年女声"},
    {"yefang", Kind::Female, 0, "青年女声"},
    {"aisxmeng", Kind::Female, 0, "青年女声"},
    {"aismengchun", Kind::Female, 0, "青年女声"},
    {"ziqi", Kind::Female, 0, "青年女声"},
    {"jiajia", Kind::Female, 0, "青年女声"},
    {"aisxa", Kind::Female, 0, "青年女声"},
    {"aisjying", Kind::Female, 0, "女声播音员"},
    {"aisxchun", Kind::Male, 0, "男声播音员"},
    {"vixf", Kind::Male, 0, "青年男声"},
    {"aisjiuxu", Kind::Male, 0, "青年男声"},
    {"aisduoxu", Kind::Male, 0, "青年男声"},
    {"xiaoyu", Kind::Male, 0, "青年男声"},
    {"niyang", Kind::Male, 0, "青年男声"},
    {"vils", Kind::Male, 0, "中年男声"},
    {"aisbabyxu", Kind::Child, 0, "童声"},
    {"vinn", Kind::Child, 0, "童声"},
    {"aisxxin", Kind::Cartoon, 0, "卡通人物"},
    {"xiaowanzi", Kind::Cartoon, 0, "卡通人物"},
    {"aisduck", Kind::Cartoon, 0, "卡通人物"},
    {"Catherine", Kind::Female, 1, "青年女声"},
    {"vimary", Kind::Female, 1, "青年女声"},
    {"henry", Kind::Male, 1, "青年男声"},
    {"aisjohn", Kind::Male, 1, "青年男声"},
    {"aisTom", Kind::Male, 1, "青年男声"},
    {"vixm", Kind::Female, 2, "青年女声[粤语]"},
    {"vixl", Kind::Female, 2, "青年女声[台普]"},
    {"vixr", Kind::Female, 2, "青年女声[四川话]"},
    {"vixyun", Kind::Female, 2, "青年女声[东北话]"},
    {"vixying", Kind::Female, 2, "青年女声[陕西话]"},
    {"vixk", Kind::Male, 2, "青年男声[河南话]"},
    {"vixqa", Kind::Male, 2, "青年男声[湖南话]"},
    {"aisdalong", Kind::Male, 2, "青年男声[粤语]"},
};

// A row together with what measureAll heard: length in seconds at 16 kHz, median pitch in Hz, RMS
// loudness of the whole take, and the 32-band spectrum shape with its mean level removed.
struct Voice {
    std::string code;
    Kind kind;
    int table;
    std::string description;
    double seconds, pitch, loudness;
    std::vector<double> spectrum;
};

// Mean distance in dB between two spectrum shapes.
double spectrumDistance(const std::vector<double>& a, const std::vector<double>& b)
{
    // Every call in this file passes two vectors from spectrumDb with its default band count, so
    // both have the same length; a gap of 0.5 dB in every band gives 0.5.
    double sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        sum += std::abs(a[i] - b[i]);
    return sum / static_cast<double>(a.size());
}

// The same setting twice stays well below this (see SameSettingTwiceHasTheSameSpectrum).
constexpr double kSameSpectrumDb = 1.0;

// SetUp, inherited from EngineTest, starts the engine before each test; measureAll synthesizes one
// mixed Chinese and English sentence per row, changing only vcn from the program's parameters.
class VoicesTest : public EngineTest {
protected:
    std::vector<Voice> measureAll()
    {
        std::vector<Voice> voices;
        for (const Row& row : kRows) {
            const Synthesis s =
                synthesize(params({{"vcn", row.code}}), "今天天气很好，我们一起去公园散步。Good morning.");
            // A failed row is still measured and kept, so the printed table lists every code; its
            // empty audio gives 0 seconds, 0 Hz and 0 loudness and fails the later checks under
            // its own name.
            EXPECT_TRUE(s.complete()) << row.code;
            voices.push_back({row.code, row.kind, row.table, row.description, seconds(s.pcm), medianPitchHz(s.pcm),
                              rms(s.pcm), spectrumDb(s.pcm)});
            std::printf("%-12s %5.2f s %6.1f Hz rms %5.0f\n", row.code, voices.back().seconds, voices.back().pitch,
                        voices.back().loudness);
        }
        return voices;
    }
};

TEST_F(VoicesTest, RowsSoundAsTheTablesSayAndNoTwoAlike)
{
    const std::vector<Voice> voices = measureAll();
    // The start values let the first male raise highestMale and the first female lower
    // lowestFemale.
    double highestMale = 0, lowestFemale = 1e9;
    for (const Voice& v : voices) {
        SCOPED_TRACE(v.code);
        EXPECT_GT(v.seconds, 1.5);
        EXPECT_GT(v.loudness, 1500);
        EXPECT_LT(v.loudness, 9000);
        if (v.kind == Kind::Male)
            highestMale = std::max(highestMale, v.pitch);
        if (v.kind == Kind::Female)
            lowestFemale = std::min(lowestFemale, v.pitch);
    }
    // The lowest female must be more than 20% above the highest male: with a male at 150 Hz, every
    // female must be above 180 Hz.
    EXPECT_GT(lowestFemale, highestMale * 1.2);
    for (const Voice& v : voices) {
        if (v.kind == Kind::Child || v.kind == Kind::Cartoon) {
            // With the highest male at 150 Hz, each child and cartoon voice must be above 195 Hz.
            EXPECT_GT(v.pitch, highestMale * 1.3) << v.code;
        }
    }

    // Two codes on one voice setting would agree in length, pitch and the shape of their spectrum.
    double closest = 1e9;
    // j starts after i, so each of the 36 × 35 / 2 = 630 pairs is compared once.
    for (std::size_t i = 0; i < voices.size(); ++i)
        for (std::size_t j = i + 1; j < voices.size(); ++j) {
            const Voice &a = voices[i], &b = voices[j];
            // The tolerances are relative to a: a 3.00 s take matches 2.94 to 3.06 s, and a 200 Hz
            // pitch matches 192 to 208 Hz.
            const bool sameLength = std::abs(a.seconds - b.seconds) < 0.02 * a.seconds;
            const bool samePitch = std::abs(a.pitch - b.pitch) < 0.04 * a.pitch;
            const double distance = spectrumDistance(a.spectrum, b.spectrum);
            if (sameLength && samePitch) {
                std::printf("%s and %s: spectra %.2f dB apart\n", a.code.c_str(), b.code.c_str(), distance);
                closest = std::min(closest, distance);
            }
            // A pair fails only when all three agree; differing in any one of length, pitch or
            // spectrum is enough to tell two codes apart.
            EXPECT_FALSE(sameLength && samePitch && distance < kSameSpectrumDb) << a.code << " and " << b.code;
        }
    // closest stays 1e9 when no pair matched in both length and pitch.
    std::printf("closest spectra of voices alike in length and pitch: %.2f dB\n", closest);
}

// Largest absolute sample value of the take, compared against the limiter's ceiling.
std::int16_t peak(const Pcm& pcm)
{
    int highest = 0;
    for (const auto s : pcm)
        highest = std::max(highest, std::abs(static_cast<int>(s)));
    return static_cast<std::int16_t>(highest);
}

TEST_F(VoicesTest, NoVoiceClipsAtTheHighestVolumeAndTheStepsStayApart)
{
    const std::string text = "今天天气很好，我们一起去公园散步。Good morning.";
    const char* volumes[] = {"x-soft", "soft", "medium", "loud", "x-loud"};
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.code);
        // Each row is synthesized twice, at x-loud and at the default medium, with the same text.
        const Synthesis loudest = synthesize(params({{"vcn", row.code}, {"vol", "x-loud"}}), text);
        const Synthesis normal = synthesize(params({{"vcn", row.code}}), text);
        ASSERT_TRUE(loudest.complete());
        // Full scale is 32767; the limiter keeps a decibel below it.
        EXPECT_LT(peak(loudest.pcm), 29500);
        // x-loud must be more than 20% above medium in RMS, so the limiter may not flatten the top
        // step into the default one.
        EXPECT_GT(rms(loudest.pcm), rms(normal.pcm) * 1.2);
    }
    // Every step audibly louder than the one before, on the loudest voices and
    // with the loudest bed; SSML asking for more is limited, never cut.
    struct Case {
        const char* code;
        const char* bgs;
        const char* ttp;
        std::string text;
        double step; // least ratio of loudness between neighbouring steps
    };
    // The SSML case wraps every step in an x-loud prosody, so its step factor of 1.0 asks only
    // that each step be louder than the one before at all.
    const Case cases[] = {
        {"vixqa", "0", "text", text, 1.12},
        {"aisdalong", "11", "text", text, 1.12},
        {"aisduck", "0", "text", text, 1.12},
        {"aisjiuxu", "0", "ssml", "<speak><prosody volume=\"x-loud\">" + text + "</prosody></speak>", 1.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // quieter starts at 0, so x-soft passes whenever it has any sound.
        double quieter = 0;
        for (const char* volume : volumes) {
            SCOPED_TRACE(volume);
            const Synthesis s =
                synthesize(params({{"vcn", c.code}, {"vol", volume}, {"bgs", c.bgs}, {"ttp", c.ttp}}), c.text);
            ASSERT_TRUE(s.complete());
            EXPECT_LT(peak(s.pcm), 29500);
            // With a step of 1.12, soft at RMS 2000 requires medium above 2240.
            EXPECT_GT(rms(s.pcm), quieter * c.step);
            quieter = rms(s.pcm);
        }
    }
}

TEST_F(VoicesTest, VoicesOfOneTableSoundApartAtAnEvenPace)
{
    // The voices are measured afresh; nothing is shared with the first test.
    const std::vector<Voice> voices = measureAll();
    std::vector<double> lengths;
    for (const Voice& v : voices)
        lengths.push_back(v.seconds);
    // nth_element places the median at index 18 of 36, the upper of the two middle lengths.
    std::nth_element(lengths.begin(), lengths.begin() + static_cast<std::ptrdiff_t>(lengths.size() / 2), lengths.end());
    const double median = lengths[lengths.size() / 2];
    // Only rows of table 0 with the young woman description count, ten rows in all.
    double highestYoungWoman = 0;
    for (const Voice& v : voices)
        if (v.table == 0 && v.description == "青年女声")
            highestYoungWoman = std::max(highestYoungWoman, v.pitch);
    for (const Voice& v : voices) {
        SCOPED_TRACE(v.code);
        // Every voice reads at much the same pace at "medium"; children and cartoons a little faster.
        EXPECT_GT(v.seconds, median * 0.85);
        EXPECT_LT(v.seconds, median * 1.15);
        if (v.kind == Kind::Child || v.kind == Kind::Cartoon) {
            EXPECT_LT(v.seconds, median);
            // Children and cartoons must be more than 2% above the highest young woman of table 0.
            EXPECT_GT(v.pitch, highestYoungWoman * 1.02);
        }
    }
    // Two voices that the list describes alike are told apart by their pitch.
    for (std::size_t i = 0; i < voices.size(); ++i)
        for (std::size_t j = i + 1; j < voices.size(); ++j) {
            const Voice &a = voices[i], &b = voices[j];
            // Only rows in the same table with an identical description are compared, such as
            // table 1's three young men with each other.
            if (a.table != b.table || a.description != b.description)
                continue;
            // The ratio needs at least 8%: 200 Hz against 215 Hz gives 1.075 and fails, while 216
            // Hz passes.
            const double ratio = std::max(a.pitch, b.pitch) / std::min(a.pitch, b.pitch);
            EXPECT_GE(ratio, 1.08) << a.code << " " << a.pitch << " Hz and " << b.code << " " << b.pitch << " Hz";
        }
    std::printf("median length %.2f s\n", median);
}

TEST_F(VoicesTest, SameSettingTwiceHasTheSameSpectrum)
{
    const std::string text = "今天天气很好，我们一起去公园散步。Good morning.";
    // The same voice and text in two separate sessions must stay within half of kSameSpectrumDb,
    // leaving a margin below the threshold used to tell codes apart.
    const Pcm a = synthesize(params({{"vcn", "xiaoyan"}}), text).pcm;
    const Pcm b = synthesize(params({{"vcn", "xiaoyan"}}), text).pcm;
    EXPECT_LT(spectrumDistance(spectrumDb(a), spectrumDb(b)), kSameSpectrumDb / 2);
}

} // namespace
