// The Mandarin reading through the library's exported functions: the reading
// a session reports (msc_TextReading) is what espeak-ng speaks, as its
// phoneme trace during real synthesis shows; the user's lexicon; questions
// rise; other voices read as before.
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "support/MscRun.h"

namespace {

using namespace msctest;

// espeak-ng is in the process as libmsc.so's own dependency; its phoneme
// trace is looked up rather than linked, so that the test sees the very copy
// the engine uses.
using SetPhonemeTraceFn = void (*)(int mode, FILE* stream);
constexpr int kPhonemesShow = 1;

std::string reading(const std::string& parameters, const std::string& text, int* error = nullptr)
{
    int code = MSC_OK;
    const char* id = QTTSSessionBegin(parameters.c_str(), &code);
    EXPECT_NE(id, nullptr);
    if (!id)
        return {};
    const std::string sessionId = id;
    const char* read = msc_TextReading(sessionId.c_str(), text.data(), static_cast<unsigned>(text.size()), &code);
    const std::string out = read ? read : "";
    if (error)
        *error = code;
    else
        EXPECT_EQ(code, MSC_OK) << text;
    QTTSSessionEnd(sessionId.c_str(), "");
    return out;
}

// The phonemes espeak-ng speaks for the text through a real session.
std::string spokenPhonemes(const std::string& parameters, const std::string& text)
{
    const auto setTrace = reinterpret_cast<SetPhonemeTraceFn>(dlsym(RTLD_DEFAULT, "espeak_SetPhonemeTrace"));
    EXPECT_NE(setTrace, nullptr);
    if (!setTrace)
        return {};
    FILE* trace = std::tmpfile();
    setTrace(kPhonemesShow, trace);
    EXPECT_TRUE(synthesize(parameters, text).complete()) << text;
    setTrace(0, nullptr);
    std::string out(static_cast<std::size_t>(std::ftell(trace)), '\0');
    std::rewind(trace);
    out.resize(std::fread(out.data(), 1, out.size(), trace));
    std::fclose(trace);
    return out;
}

// The tone contours in a trace ("j'i35n X'a35N" gives 35 35).
std::vector<std::string> contours(const std::string& phonemes)
{
    std::vector<std::string> out;
    const std::regex digits("[0-9]+");
    for (auto it = std::sregex_iterator(phonemes.begin(), phonemes.end(), digits); it != std::sregex_iterator(); ++it)
        out.push_back(it->str());
    return out;
}

// The tone digits of a reading; a syllable with 儿 joined (dian3r) says a light r after its own tone.
std::vector<int> tones(const std::string& reading)
{
    std::vector<int> out;
    const std::regex syllable("[a-z\xC3\xBC]+([1-5])(r?)");
    for (auto it = std::sregex_iterator(reading.begin(), reading.end(), syllable); it != std::sregex_iterator(); ++it) {
        out.push_back((*it)[1].str()[0] - '0');
        if ((*it)[2].length() > 0)
            out.push_back(5);
    }
    return out;
}

// Whether espeak-ng's contour says the tone; a third tone before another
// third tone rises (the change espeak-ng makes), and one that goes on falls only.
bool says(int tone, const std::string& contour, int nextTone)
{
    switch (tone) {
    case 1:
        return contour == "55";
    case 2:
        return contour == "35";
    case 3:
        return contour == "214" || contour == "21" || (contour == "35" && nextTone == 3);
    case 4:
        return contour == "51";
    default:
        return contour.size() == 2 && contour[0] == contour[1] && contour != "55";
    }
}

class MandarinSpeech : public EngineTest {};

TEST_F(MandarinSpeech, WhatTheEngineReportsIsWhatEspeakSpeaks)
{
    struct Row {
        const char* text;
        const char* reading;
    };
    const Row rows[] = {
        {"银行行长重新调查了这个地址", "yin2 hang2 hang2 zhang3 chong2 xin1 diao4 cha2 le5 zhe4 ge5 di4 zhi3"},
        {"一个一个地来。", "yi2 ge4 yi2 ge4 de5 lai2。"},
        {"不是，东西。", "bu2 shi4，dong1 xi5。"},
        {"你好吗？我很好，小老虎。", "ni3 hao3 ma5？wo3 hen3 hao3，xiao3 lao3 hu3。"},
        {"他是1990年的，看一看，玩儿一点儿", "ta1 shi4 yi1 jiu3 jiu3 ling2 nian2 de5，kan4 yi5 kan4，wan2r yi4 dian3r"},
        {"你去北京？", "ni3 qu4 bei3 jing1？"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        const std::string read = reading(params(), row.text);
        EXPECT_EQ(read, row.reading);
        const std::vector<int> expected = tones(read);
        const std::vector<std::string> spoken = contours(spokenPhonemes(params(), row.text));
        ASSERT_EQ(spoken.size(), expected.size()) << ::testing::PrintToString(spoken);
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const int next = i + 1 < expected.size() ? expected[i + 1] : 0;
            EXPECT_TRUE(says(expected[i], spoken[i], next))
                << "syllable " << i << ": tone " << expected[i] << ", spoken " << spoken[i];
        }
    }
}

TEST_F(MandarinSpeech, ReadingFollowsTheSessionsEncodingNumbersAndTextType)
{
    EXPECT_EQ(reading(params({{"tte", "GB2312"}}), encode("银行行长", "GBK")), "yin2 hang2 hang2 zhang3");
    EXPECT_EQ(reading(params({{"tte", "BIG5"}}), encode("銀行行長", "BIG5")), "yin2 hang2 hang2 zhang3");
    EXPECT_EQ(reading(params({{"tte", "UNICODE"}}), encode("东西", "UTF-16LE")), "dong1 xi5");
    EXPECT_EQ(reading(params({{"rdn", "2"}}), "第12名"), "di4 yi1 er4 ming2");
    EXPECT_EQ(reading(params({{"rdn", "0"}}), "第12名"), "di4 shi2 er4 ming2");
    EXPECT_EQ(reading(params(), "我喜欢apple手机"), "wo3 xi3 huan5 apple shou3 ji1");
    // SSML: the text content's reading, without its markup.
    EXPECT_EQ(reading(params({{"ttp", "ssml"}}), "<speak>银行<break time=\"300ms\"/>行长 &amp; 东西</speak>"),
              "yin2 hang2hang2 zhang3 & dong1 xi5");
    // Voices of other languages: their text as before.
    EXPECT_EQ(reading(params({{"vcn", "henry"}}), "Hello 银行 12"), "Hello 银行 12");
    EXPECT_EQ(reading(params({{"vcn", "vixm"}}), "银行"), "银行");
}

TEST_F(MandarinSpeech, ReadingFailsAsTextPutDoes)
{
    int error = MSC_OK;
    EXPECT_EQ(msc_TextReading("no-such-session", "好", 3, &error), nullptr);
    EXPECT_EQ(error, MSC_ERROR_UNKNOWN_SESSION);
    EXPECT_EQ(reading(params(), "", &error), "");
    EXPECT_EQ(error, MSC_ERROR_INVALID_PARAMETER);
    EXPECT_EQ(reading(params(), std::string(2049, 'a'), &error), "");
    EXPECT_EQ(error, MSC_ERROR_TEXT_TOO_LONG);
    EXPECT_EQ(reading(params({{"tte", "UTF8"}}), "\xFF\xFE\xFD", &error), "");
    EXPECT_EQ(error, MSC_ERROR_TEXT_ENCODING);
    // The reading leaves the session's audio alone: its text is still spoken whole afterwards.
    int code = MSC_OK;
    const std::string id = QTTSSessionBegin(params().c_str(), &code);
    ASSERT_EQ(QTTSTextPut(id.c_str(), "你好", 6, ""), MSC_OK);
    EXPECT_STREQ(msc_TextReading(id.c_str(), "东西", 6, &code), "dong1 xi5");
    Synthesis audio;
    collect(id.c_str(), audio);
    EXPECT_EQ(audio.finalStatus, MSC_STATUS_DONE);
    EXPECT_GT(seconds(audio.pcm), 0.3);
    QTTSSessionEnd(id.c_str(), "");
}

TEST_F(MandarinSpeech, UserLexiconIsReadAsWrittenAndForgottenAtFini)
{
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("msc-lexicon-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::filesystem::path file = dir / "lexicon.txt";
    std::ofstream(file) << "# my words\n东西\tdong1 xi1\n朗雀\tlang3 que4\nbroken line\n";
    unsigned entries = 0, skipped = 0;
    ASSERT_EQ(msc_SetUserLexicon(file.c_str(), &entries, &skipped), MSC_OK);
    EXPECT_EQ(entries, 2u);
    EXPECT_EQ(skipped, 1u);
    EXPECT_EQ(reading(params(), "买东西"), "mai3 dong1 xi1");
    EXPECT_EQ(reading(params(), "朗雀"), "lang3 que4");
    // And espeak-ng says it so: dōng xī, both level.
    EXPECT_EQ(contours(spokenPhonemes(params(), "东西")), (std::vector<std::string>{"55", "55"}));

    // A failure keeps the dictionary in use; a missing file and "" give none.
    EXPECT_EQ(msc_SetUserLexicon(dir.c_str(), &entries, &skipped), MSC_ERROR_LEXICON_UNREADABLE);
    EXPECT_EQ(entries, 0u);
    EXPECT_EQ(reading(params(), "东西"), "dong1 xi1");
    EXPECT_EQ(msc_SetUserLexicon(nullptr, nullptr, nullptr), MSC_ERROR_INVALID_PARAMETER);
    EXPECT_EQ(msc_SetUserLexicon((dir / "missing.txt").c_str(), &entries, &skipped), MSC_OK);
    EXPECT_EQ(entries, 0u);
    EXPECT_EQ(reading(params(), "东西"), "dong1 xi5");
    ASSERT_EQ(msc_SetUserLexicon(file.c_str(), nullptr, nullptr), MSC_OK);
    QTTSFini();
    EXPECT_EQ(msc_SetUserLexicon(file.c_str(), nullptr, nullptr), MSC_ERROR_NOT_INITIALIZED);
    ASSERT_EQ(QTTSInit(kProgramConfig), MSC_OK);
    EXPECT_EQ(reading(params(), "东西"), "dong1 xi5");
    std::filesystem::remove_all(dir);
}

// The median pitch of a text's last 250 ms of speech, trailing silence left
// out. Each 40 ms frame takes the shortest period that correlates nearly as
// well as the best one, so that a period of twice the length (an octave
// below, which a raised syllable's frames often show) is not taken.
double endPitch(const Pcm& pcm)
{
    constexpr int kRate = 16000;
    constexpr std::size_t kFrame = kRate / 25, kShortest = kRate / 600, kLongest = kRate / 60;
    std::size_t end = pcm.size();
    while (end > 0 && std::abs(pcm[end - 1]) < 300)
        --end;
    const std::size_t from = end > kRate / 4 ? end - kRate / 4 : 0;
    std::vector<double> pitches;
    for (std::size_t start = from; start + kFrame + kLongest <= pcm.size() && start + kFrame <= end;
         start += kFrame / 2) {
        std::vector<double> score(kLongest + 1, 0.0);
        double best = 0;
        for (std::size_t lag = kShortest; lag <= kLongest; ++lag) {
            double sum = 0, a = 0, b = 0;
            for (std::size_t i = 0; i < kFrame; ++i) {
                const double x = pcm[start + i], y = pcm[start + i + lag];
                sum += x * y, a += x * x, b += y * y;
            }
            score[lag] = sum / std::sqrt(a * b + 1);
            best = std::max(best, score[lag]);
        }
        if (best < 0.6)
            continue;
        for (std::size_t lag = kShortest + 1; lag < kLongest; ++lag) {
            if (score[lag] >= 0.85 * best && score[lag] >= score[lag - 1] && score[lag] >= score[lag + 1]) {
                pitches.push_back(static_cast<double>(kRate) / static_cast<double>(lag));
                break;
            }
        }
    }
    if (pitches.empty())
        return 0;
    std::nth_element(pitches.begin(), pitches.begin() + static_cast<std::ptrdiff_t>(pitches.size() / 2), pitches.end());
    return pitches[pitches.size() / 2];
}

TEST_F(MandarinSpeech, QuestionsRiseAtTheEnd)
{
    for (const auto& [statement, question] :
         {std::pair{"你去北京。", "你去北京？"}, {"你去北京吗。", "你去北京吗?"}, {"这是银行。", "这是银行？"}}) {
        const Synthesis said = synthesize(params(), statement);
        const Synthesis asked = synthesize(params(), question);
        ASSERT_TRUE(said.complete() && asked.complete());
        const double saidHz = endPitch(said.pcm), askedHz = endPitch(asked.pcm);
        std::printf("%s last 250 ms %.0f Hz, %s %.0f Hz (+%.0f %%)\n", statement, saidHz, question, askedHz,
                    100 * (askedHz / saidHz - 1));
        EXPECT_GT(askedHz, saidHz * 1.15) << question;
    }
}

} // namespace
