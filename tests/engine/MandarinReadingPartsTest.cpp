// The Mandarin reading layer, layer by layer, through the library's own
// functions and the lexicon as it is committed: how runs are cut into words,
// the readings words get, the context rules for characters with more than one
// reading, the tone changes, and the list of common polyphones and sentences
// in data/mandarin-readings.tsv with the share read right.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "MandarinLexicon.h"
#include "MandarinReader.h"
#include "Pinyin.h"
#include "QuestionIntonation.h"
#include "SpeechPlan.h"
#include "UserLexicon.h"
#include "Utf8.h"
#include "VoiceTable.h"

using namespace std::string_literals;

namespace {

const std::string kLexicon = LANGQUE_SOURCE_DIR "/engine/data/mandarin.lex";
const std::string kReadings = LANGQUE_SOURCE_DIR "/tests/engine/data/mandarin-readings.tsv";

const msc::MandarinLexicon& lexicon()
{
    static const auto loaded = msc::MandarinLexicon::load(kLexicon);
    EXPECT_NE(loaded, nullptr) << kLexicon;
    return *loaded;
}

std::string read(const std::string& text, const msc::UserLexicon* user = nullptr)
{
    return msc::MandarinReader(lexicon(), user).pinyinText(text);
}

// The words of a text as "银行|行长".
std::string cut(const std::string& text, const msc::UserLexicon* user = nullptr)
{
    std::string out;
    for (const msc::MandarinWord& word : msc::MandarinReader(lexicon(), user).words(text)) {
        if (!out.empty())
            out += '|';
        for (const char32_t c : word.chars)
            msc::appendUtf8(out, c);
    }
    return out;
}

struct Row {
    const char* text;
    const char* expected;
};

void expectRows(std::initializer_list<Row> rows, std::string (*what)(const std::string&, const msc::UserLexicon*),
                const msc::UserLexicon* user = nullptr)
{
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(what(row.text, user), row.expected);
    }
}

TEST(MandarinLexicon, LoadsTheCommittedFileAndFindsWords)
{
    const msc::MandarinLexicon& lex = lexicon();
    EXPECT_GT(lex.size(), 60000u);
    ASSERT_TRUE(lex.find("银行"));
    EXPECT_EQ(lex.find("银行")->pinyin, "yin2 hang2");
    EXPECT_EQ(lex.find("东西")->pinyin, "dong1 xi5"); // corrected by the project's overrides
    EXPECT_EQ(lex.find("行长")->pinyin, "hang2 zhang3");
    EXPECT_FALSE(lex.find("银"s + "x"));
    EXPECT_TRUE(lex.extends("银"));
    EXPECT_FALSE(lex.extends("银行行长"));
    EXPECT_EQ(lex.simplified(U'銀'), U'银');
    EXPECT_EQ(lex.simplified(U'银'), U'银');
}

TEST(MandarinLexicon, RefusesWhatIsNotALexicon)
{
    EXPECT_EQ(msc::MandarinLexicon::fromText("a\tb\t1\n"), nullptr);                     // no header
    EXPECT_EQ(msc::MandarinLexicon::fromText("#langque mandarin lexicon 1\n"), nullptr); // no words
    // Out of order, binary search would miss words: not this file.
    EXPECT_EQ(msc::MandarinLexicon::fromText("#langque mandarin lexicon 1\n行\txing2\t5\n一\tyi1\t5\n"), nullptr);
    EXPECT_EQ(msc::MandarinLexicon::load("/nonexistent/mandarin.lex"), nullptr);
    EXPECT_EQ(msc::MandarinLexicon::load("/dev/zero"), nullptr); // not a regular file
    const auto small = msc::MandarinLexicon::fromText(
        "#langque mandarin lexicon 1\n一\tyi1\t5\nbad line\n行\txing2\tx\n行长\thang2 zhang3\t7\n");
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->size(), 2u); // the lines that do not parse are skipped
}

TEST(MandarinReading, CutsRunsIntoTheMostProbableWords)
{
    expectRows({{"银行行长重新调查了这个地址", "银行|行长|重新|调查|了|这个|地址"},
                {"我们一起去公园散步", "我们|一起|去|公园|散步"},
                {"他长大以后想当医生", "他|长大|以后|想|当|医生"},
                // numbers go a character at a time, or 万一 would take the 一 of 一千
                {"一万一千", "一|万|一|千"},
                {"万一下雨", "万|一|下|雨"},
                // runs are cut at what is not a Chinese character
                {"今天，天气", "今天|天气"},
                {"a银行b", "银行"},
                // traditional characters are looked up as simplified
                {"銀行", "银行"},
                // a character no lexicon has stands alone
                {"好𪚥好", "好|𪚥|好"}},
               [](const std::string& text, const msc::UserLexicon* user) { return cut(text, user); });
}

TEST(MandarinReading, GivesWordsTheirReadings)
{
    expectRows({{"银行", "yin2 hang2"},
                {"东西", "dong1 xi5"},
                {"朋友", "peng2 you5"},
                {"一下", "yi2 xia4"}, // the lexicon's own tone changes
                {"銀行", "yin2 hang2"},
                {"绿色", "lü4 se4"},
                // 儿 joins the syllable before it
                {"一点儿", "yi4 dian3r"},
                {"玩儿", "wan2r"},
                {"儿子", "er2 zi5"},
                // what is not a word stays as written, with the pinyin kept apart from letters and digits
                {"你好，世界。", "ni3 hao3，shi4 jie4。"},
                {"万一下雨", "wan4 yi1 xia4 yu3"},
                {"好 好", "hao3 hao3"},
                {"好a好", "hao3 a hao3"},
                {"好𪚥好", "hao3 𪚥 hao3"},
                {"", ""}},
               read);
}

TEST(MandarinReading, ContextRulesDecideCharactersWithMoreThanOneReading)
{
    expectRows({{"我得走了", "wo3 dei3 zou3 le5"},
                {"他跑得很快", "ta1 pao3 de5 hen3 kuai4"},
                {"他得了第一名", "ta1 de2 le5 di4 yi1 ming2"},
                {"他慢慢地走", "ta1 man4 man4 de5 zou3"},
                {"这块地很大", "zhe4 kuai4 di4 hen3 da4"},
                {"他吃不了", "ta1 chi1 bu4 liao3"},
                {"我吃了饭", "wo3 chi1 le5 fan4"},
                {"我睡不着", "wo3 shui4 bu4 zhao2"},
                {"他在门口站着", "ta1 zai4 men2 kou3 zhan4 zhe5"},
                {"我还没吃饭", "wo3 hai2 mei2 chi1 fan4"},
                {"他还钱了", "ta1 huan2 qian2 le5"},
                {"借的书要还", "jie4 de5 shu1 yao4 huan2"},
                {"一行字", "yi4 hang2 zi4"},
                {"你行不行", "ni3 xing2 bu5 xing2"},
                {"他长得很高", "ta1 zhang3 de5 hen3 gao1"},
                {"这条路很长", "zhe4 tiao2 lu4 hen3 chang2"},
                {"他为人民服务", "ta1 wei4 ren2 min2 fu2 wu4"},
                {"他被选为班长", "ta1 bei4 xuan3 wei2 ban1 zhang3"},
                {"老师教我们唱歌", "lao3 shi1 jiao1 wo3 men5 chang4 ge1"},
                {"我数了三遍", "wo3 shu3 le5 san1 bian4"},
                {"他种了一棵树", "ta1 zhong4 le5 yi4 ke1 shu4"},
                {"两只小鸟", "liang3 zhi1 xiao3 niao3"},
                {"我只喝水", "wo3 zhi3 he1 shui3"},
                {"你干什么", "ni3 gan4 shen2 me5"},
                {"他背着书包", "ta1 bei1 zhe5 shu1 bao1"},
                // rules look only within a run: after a comma 地 starts again
                {"慢慢，地", "man4 man4，di4"}},
               read);
}

TEST(MandarinReading, ToneChangesOfYiAndBuAndNeutralTones)
{
    expectRows({{"一个一个地来", "yi2 ge4 yi2 ge4 de5 lai2"},
                {"一天", "yi4 tian1"},
                {"一百", "yi4 bai3"},
                {"一万", "yi2 wan4"},
                {"一两天", "yi4 liang3 tian1"},
                {"一九九零年", "yi1 jiu3 jiu3 ling2 nian2"},
                {"一零零八六", "yi1 ling2 ling2 ba1 liu4"},
                {"一百零一", "yi4 bai3 ling2 yi1"},
                {"一点五", "yi1 dian3 wu3"},
                {"一加一等于二", "yi1 jia1 yi1 deng3 yu2 er4"},
                {"一等奖", "yi1 deng3 jiang3"},
                {"十一", "shi2 yi1"},
                {"第一百", "di4 yi4 bai3"},
                {"一月一日", "yi1 yue4 yi1 ri4"},
                {"星期一", "xing1 qi1 yi1"},
                {"统一", "tong3 yi1"},
                {"看一看", "kan4 yi5 kan4"},
                {"数一数", "shu3 yi5 shu3"},
                {"不是", "bu2 shi4"},
                {"不要", "bu2 yao4"},
                {"不好", "bu4 hao3"},
                {"是不是", "shi4 bu5 shi4"},
                {"喜不喜欢", "xi3 bu5 xi3 huan5"},
                {"不", "bu4"},
                {"看看", "kan4 kan5"},
                {"同学们", "tong2 xue2 men5"},
                {"你好吗", "ni3 hao3 ma5"}},
               read);
}

TEST(MandarinReading, UserLexiconComesFirst)
{
    const msc::UserLexicon user = msc::UserLexicon::parse(
        "# mine\n"
        "行长重\thang2 zhang3 zhong4\n"
        "东西\tdong1 xi1\n"
        "一个\tYI1 GE4\n"
        "長城\tchang2 cheng2\n");
    expectRows(
        {{"银行行长重新调查", "银行|行长重|新|调查"}, {"我们的东西", "我们|的|东西"}},
        [](const std::string& text, const msc::UserLexicon* u) { return cut(text, u); }, &user);
    // Read as written: no tone change touches them; a traditional spelling counts as written too.
    expectRows(
        {{"东西", "dong1 xi1"}, {"一个人", "yi1 ge4 ren2"}, {"長城", "chang2 cheng2"}, {"长城", "chang2 cheng2"}}, read,
        &user);
}

TEST(UserLexicon, SkipsAndCountsLinesItCannotRead)
{
    const msc::UserLexicon lexicon = msc::UserLexicon::parse(
        "\xEF\xBB\xBF"
        "银行\tyin2 hang2\r\n"
        "# comment\n"
        "\n"
        "  \t \n"
        "绿\tlv4\n"
        "无标\twu biao\n"    // no tone digits
        "两字\tliang3\n"     // one syllable short
        "没有制表符 mei2\n"  // no tab
        "\tyi1\n"            // no word
        "坏\xFF\thuai4\n"    // not UTF-8
        "音\tyin6\n"         // no such tone
        "银行\tyin2 xing2\n" // a later line wins
        "A\ta1");
    EXPECT_EQ(lexicon.size(), 3u); // 银行, 绿 and A
    EXPECT_EQ(lexicon.skippedLines(), 6u);
    ASSERT_NE(lexicon.find("银行"), nullptr);
    EXPECT_EQ(*lexicon.find("银行"), (std::vector<std::string>{"yin2", "xing2"}));
    ASSERT_NE(lexicon.find("绿"), nullptr);
    EXPECT_EQ(*lexicon.find("绿"), (std::vector<std::string>{"lü4"}));
    EXPECT_TRUE(lexicon.extends("银"));
}

TEST(UserLexicon, ReadsOnlyARegularFileOfBoundedSize)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("userlex-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    msc::UserLexicon::Status status{};

    std::ofstream(dir / "lexicon.txt") << "银行\tyin2 hang2\n坏行\n";
    auto read = msc::UserLexicon::read(dir / "lexicon.txt", status);
    EXPECT_EQ(status, msc::UserLexicon::Status::Read);
    EXPECT_EQ(read.size(), 1u);
    EXPECT_EQ(read.skippedLines(), 1u);

    read = msc::UserLexicon::read(dir / "missing.txt", status);
    EXPECT_EQ(status, msc::UserLexicon::Status::Missing);
    read = msc::UserLexicon::read(dir, status);
    EXPECT_EQ(status, msc::UserLexicon::Status::NotRegular);
    // A named pipe with no writer would block an ordinary open for ever.
    ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
    read = msc::UserLexicon::read(dir / "pipe", status);
    EXPECT_EQ(status, msc::UserLexicon::Status::NotRegular);
    read = msc::UserLexicon::read("/dev/zero", status);
    EXPECT_EQ(status, msc::UserLexicon::Status::NotRegular);
    {
        std::ofstream big(dir / "big.txt");
        big << std::string(msc::UserLexicon::kLargestFile + 1, '#');
    }
    read = msc::UserLexicon::read(dir / "big.txt", status);
    EXPECT_EQ(status, msc::UserLexicon::Status::TooLarge);
    EXPECT_EQ(read.size(), 0u);
    std::filesystem::remove_all(dir);
}

TEST(Pinyin, SyllablesAndTones)
{
    EXPECT_EQ(msc::toneOf("hang2"), 2);
    EXPECT_EQ(msc::toneOf("xi5"), 5);
    EXPECT_EQ(msc::toneOf("银"), 0);
    EXPECT_EQ(msc::withTone("yi1", 4), "yi4");
    EXPECT_EQ(msc::withTone("银", 4), "银");
    EXPECT_TRUE(msc::isSyllable("lü4"));
    for (const char* bad : {"", "2", "hang", "hang0", "Hang2", "ha ng2", "zhuangzhuang1"})
        EXPECT_FALSE(msc::isSyllable(bad)) << bad;
    EXPECT_EQ(msc::parsePinyin(" Nv3  REN2 "), (std::vector<std::string>{"nü3", "ren2"}));
    EXPECT_FALSE(msc::parsePinyin("ni3 hao"));
    EXPECT_FALSE(msc::parsePinyin("   "));
}

TEST(QuestionIntonation, RaisesTheLastSyllableOfAQuestion)
{
    const std::string rise = "<prosody pitch=\"+" + std::to_string(msc::kQuestionRisePercent) + "%\">";
    EXPECT_FALSE(msc::raiseQuestions("ni3 qu4 bei3 jing1。", false));
    EXPECT_EQ(msc::raiseQuestions("ni3 qu4 bei3 jing1？", false), "ni3 qu4 bei3 " + rise + "jing1</prosody>？");
    EXPECT_EQ(msc::raiseQuestions("hao3 ma5 ?hao3？", false),
              "hao3 " + rise + "ma5</prosody> ?" + rise + "hao3</prosody>？");
    EXPECT_EQ(msc::raiseQuestions("na3r？", false), rise + "na3r</prosody>？");
    // In plain text the signs of markup are escaped; SSML content is left as it is.
    EXPECT_EQ(msc::raiseQuestions("a<b & hao3?", false), "a&lt;b &amp; " + rise + "hao3</prosody>?");
    EXPECT_EQ(msc::raiseQuestions("&amp; hao3?", true), "&amp; " + rise + "hao3</prosody>?");
    // Nothing to raise before a question mark that follows no syllable.
    EXPECT_FALSE(msc::raiseQuestions("？ hello?", false));
}

TEST(MandarinSpeechPlan, MandarinVoicesGetPinyinAndOtherVoicesStayAsTheyWere)
{
    const msc::MandarinReader reader(lexicon(), nullptr);
    const auto plan = [&](const char* code, const char* text, bool ssml) {
        return msc::planSpeech(*msc::findVoice(code), text, ssml, 0, &reader);
    };
    using Segments = std::vector<msc::SpeechSegment>;
    EXPECT_EQ(plan("xiaoyan", "我喜欢apple手机。", false),
              (Segments{{"cmn-latn-pinyin+f3", "wo3 xi3 huan5"},
                        {"en-us+f3", "apple"},
                        {"cmn-latn-pinyin+f3", "shou3 ji1。"}}));
    EXPECT_EQ(plan("xiaoyan", "第2天", false), (Segments{{"cmn-latn-pinyin+f3", "di4 er4 tian1"}}));
    // A question becomes SSML with its end raised.
    const Segments question = plan("xiaoyan", "你去北京？", false);
    ASSERT_EQ(question.size(), 1u);
    EXPECT_TRUE(question[0].ssml);
    EXPECT_EQ(msc::spokenText(question), "ni3 qu4 bei3 jing1？");
    // Cantonese and English voices are given the characters as before.
    EXPECT_EQ(plan("vixm", "银行", false), (Segments{{"yue+f2", "银行"}}));
    EXPECT_EQ(plan("henry", "Hello 银行", false), (Segments{{"en+m3", "Hello "}, {"cmn-latn-pinyin+m3", "银行"}}));
    // SSML keeps its markup; the text content is read, Latin runs still go to the English voice.
    const Segments ssml = plan("xiaoyan", "<speak>银行<break time=\"500ms\"/>行长 ok &amp; 东西？</speak>", true);
    ASSERT_EQ(ssml.size(), 1u);
    EXPECT_EQ(ssml[0].text,
              "<speak>yin2 hang2<break time=\"500ms\"/>hang2 zhang3 <voice name=\"en-us+f3\">ok "
              "&amp; </voice>dong1 <prosody pitch=\"+"
                  + std::to_string(msc::kQuestionRisePercent) + "%\">xi5</prosody>？</speak>");
    EXPECT_EQ(msc::spokenText(ssml), "yin2 hang2hang2 zhang3 ok & dong1 xi5？");
}

// The evaluation list: every row is read, the share read right is printed
// and must beat the packaged front end's 91 %; the rows the issue names must
// be right.
TEST(MandarinReading, EvaluationListOfCommonPolyphonesAndSentences)
{
    std::ifstream file(kReadings);
    ASSERT_TRUE(file) << kReadings;
    std::string line;
    int rows = 0, right = 0;
    std::ostringstream wrong;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        const std::size_t tab = line.find('\t');
        ASSERT_NE(tab, std::string::npos) << line;
        const std::string text = line.substr(0, tab), expected = line.substr(tab + 1);
        const std::string got = read(text);
        ++rows;
        if (got == expected)
            ++right;
        else
            wrong << "  " << text << ": expected " << expected << ", read " << got << "\n";
    }
    ASSERT_GT(rows, 300);
    const double share = 100.0 * right / rows;
    std::printf("Mandarin readings: %d of %d rows right (%.1f %%)\n%s", right, rows, share, wrong.str().c_str());
    EXPECT_GT(share, 91.0);
    for (const Row& row :
         {Row{"银行行长重新调查了这个地址", "yin2 hang2 hang2 zhang3 chong2 xin1 diao4 cha2 le5 zhe4 ge5 di4 zhi3"},
          Row{"一个一个地来", "yi2 ge4 yi2 ge4 de5 lai2"}, Row{"不是", "bu2 shi4"}, Row{"东西", "dong1 xi5"}})
        EXPECT_EQ(read(row.text), row.expected) << row.text;
}

} // namespace
