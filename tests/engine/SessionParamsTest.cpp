// Which parameter strings open a session, and the code for those that do not.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "support/MscRun.h"

using namespace msctest;

namespace {

// Each row pairs a parameter string with the code QTTSSessionBegin must set, and the parameterized
// suite runs one test per row: it begins a session, compares the code, and for an accepted string
// also requires a non-empty id and a successful end, while a refused string must give a null id.
// The rows cover the program's own strings, voice codes, values outside their lists and malformed
// strings. A second fixture opens one session for each of 36 voice codes and requires every id to
// differ. It also fills MSC_MAX_SESSIONS sessions, checks that the next begin is refused, and
// checks that ending one session makes room for another.
struct ParamsRow {
    std::string params;
    int expected;
};

class SessionParamsTest : public EngineTest, public ::testing::WithParamInterface<ParamsRow> {};

TEST_P(SessionParamsTest, BeginAnswersWithItsCode)
{
    // Starts at -1 so that a Begin that never writes the code fails the comparison, unless a row
    // expects -1.
    int error = -1;
    const char* id = QTTSSessionBegin(GetParam().params.c_str(), &error);
    EXPECT_EQ(error, GetParam().expected);
    // Only accepted rows end their session, so rows do not leave sessions open that would count
    // toward the session limit.
    if (GetParam().expected == MSC_OK) {
        ASSERT_NE(id, nullptr);
        EXPECT_GT(std::string(id).size(), 0u);
        EXPECT_EQ(QTTSSessionEnd(id, ""), MSC_OK);
    } else {
        // A refusal shows in two ways: the code is set and the returned id is null.
        EXPECT_EQ(id, nullptr);
    }
}

// The rows mark where each range ends, for example bgs 11 and rdn 3 open a session while bgs 12
// and rdn 4 do not, and amr;5 and speex-wb;10 are accepted while amr;8 and speex;11 are refused.
const ParamsRow kRows[] = {
    // the program's own strings
    {"ssm=1,vcn=xiaoyan,spd=medium,vol=medium,ttp=text,tte=GB2312,bgs=0,aue=speex;7,"
     "auf=audio/L16;rate=16000,rdn=0,emot=sad",
     MSC_OK},
    {params({{"aue", "raw"}}), MSC_OK},
    {params({{"aue", "amr;5"}}), MSC_OK},
    {params({{"aue", "amr-wb-fx;0"}}), MSC_OK},
    {params({{"aue", "speex-wb;10"}}), MSC_OK},
    {params({{"aue", "amr-fx"}}), MSC_OK},
    {params({{"spd", "x-slow"}, {"vol", "x-loud"}}), MSC_OK},
    {params({{"spd", "x-fast"}, {"vol", "x-soft"}}), MSC_OK},
    {params({{"ttp", "ssml"}, {"tte", "AUTO"}}), MSC_OK},
    {params({{"tte", "BIG5"}}), MSC_OK},
    {params({{"tte", "UNICODE"}}), MSC_OK},
    {params({{"tte", "GB18030"}}), MSC_OK},
    {params({{"tte", "GBK"}}), MSC_OK},
    {params({{"bgs", "11"}, {"rdn", "3"}}), MSC_OK},
    {params({{"auf", "audio/L16;rate=8000"}}), MSC_OK},
    {params({{"emot", ""}}), MSC_OK},
    {params() + ",pit=50", MSC_OK}, // unknown keys are ignored
    {"vcn=vixm", MSC_OK},           // the rest have defaults
    // voices
    {params({{"vcn", "XiaoYan"}}), MSC_ERROR_UNKNOWN_VOICE}, // letter case is exact
    {params({{"vcn", "aistom"}}), MSC_ERROR_UNKNOWN_VOICE},
    {params({{"vcn", ""}}), MSC_ERROR_UNKNOWN_VOICE},
    {params({{"vcn", "de"}}), MSC_ERROR_UNKNOWN_VOICE}, // a web-route language, not a voice
    {"ssm=1,spd=medium", MSC_ERROR_INVALID_PARAMETER},  // no voice
    // values out of their lists
    {params({{"spd", "faster"}}), MSC_ERROR_INVALID_PARAMETER},
    {params({{"spd", "2"}}), MSC_ERROR_INVALID_PARAMETER},
    {params({{"vol", ""}}), MSC_ERROR_INVALID_PARAMETER},
    {params({{"ttp", "html"}}), MSC_ERROR_INVALID_PARAMETER},
    {params({{"tte", "utf8"}}), MSC_ERROR_INVALID_PARAMETER},
    {params({{"tte", "LATIN1"}}), MSC_ERROR_INVALID_PARAMETER},
    {params({{"bgs", "12"}}), MSC_ERROR_INVALID_PARAMETER},
    {params({{"bgs", "-1"}}), MSC_ERROR_INVALID_PARAMETER},
    {params({{"bgs", ""}}), MSC_ERROR_INVALID_PARAMETER},
    {params({{"aue", "raw;1"}}), MSC_ERROR_INVALID_PARAMETER},
    {params({{"aue", "amr;8"}}), MSC_ERROR_INVALID_PARAMETER},
    {params({{"aue", "speex;11"}}), MSC_ERROR_INVALID_PARAMETER},
    {params({{"aue", "speex;"}}), MSC_ERROR_INVALID_PARAMETER},
    {params({{"aue", "mp3"}}), MSC_ERROR_INVALID_PARAMETER},
    {params({{"auf", "audio/L16;rate=44100"}}), MSC_ERROR_INVALID_PARAMETER},
    {params({{"auf", "audio/L16"}}), MSC_ERROR_INVALID_PARAMETER},
    {params({{"rdn", "4"}}), MSC_ERROR_INVALID_PARAMETER},
    // malformed strings
    {params() + ",vcn=henry", MSC_ERROR_INVALID_PARAMETER}, // a key twice
    {params() + ",sad", MSC_ERROR_INVALID_PARAMETER},
    {"=xiaoyan", MSC_ERROR_INVALID_PARAMETER},
    {"", MSC_ERROR_INVALID_PARAMETER},
};

// ValuesIn makes one test instance for each row of kRows, under the prefix Strings.
INSTANTIATE_TEST_SUITE_P(Strings, SessionParamsTest, ::testing::ValuesIn(kRows));

class SessionIdTest : public EngineTest {};

TEST_F(SessionIdTest, EveryVoiceCodeOpensASessionWithAFreshId)
{
    // Codes are written in the exact letter case they need, such as "Catherine" and "aisTom",
    // because a row above refuses "XiaoYan" on case alone.
    const char* const codes[] = {"xiaoyan",     "xiaoqi",   "aisxping", "aisjinger", "yefang",   "aisxmeng",
                                 "aismengchun", "ziqi",     "jiajia",   "aisxa",     "aisjying", "aisxchun",
                                 "vixf",        "aisjiuxu", "aisduoxu", "xiaoyu",    "niyang",   "vils",
                                 "aisbabyxu",   "vinn",     "aisxxin",  "xiaowanzi", "aisduck",  "Catherine",
                                 "vimary",      "henry",    "aisjohn",  "aisTom",    "vixm",     "vixl",
                                 "vixr",        "vixyun",   "vixying",  "vixk",      "vixqa",    "aisdalong"};
    std::set<std::string> ids;
    for (const char* code : codes) {
        SCOPED_TRACE(code);
        int error = -1;
        const char* id = QTTSSessionBegin(params({{"vcn", code}}).c_str(), &error);
        ASSERT_EQ(error, MSC_OK);
        ASSERT_NE(id, nullptr);
        // Each session ends before the next one begins, so a repeated id would show that an id is
        // reused once its session has ended.
        EXPECT_TRUE(ids.insert(id).second);
        ASSERT_EQ(QTTSSessionEnd(id, ""), MSC_OK);
    }
    // 36 is the number of codes, so this holds only when every begin produced a distinct id.
    EXPECT_EQ(ids.size(), 36u);
}

TEST_F(SessionIdTest, SessionsAreLimitedAndEndingOneMakesRoom)
{
    std::vector<std::string> ids;
    int error = MSC_OK;
    // Opens exactly MSC_MAX_SESSIONS sessions, and ASSERT stops at the first refusal so that later
    // checks do not run on a short count.
    for (int i = 0; i < MSC_MAX_SESSIONS; ++i) {
        const char* id = QTTSSessionBegin(params().c_str(), &error);
        ASSERT_EQ(error, MSC_OK) << i;
        ids.emplace_back(id);
    }
    // One begin past the limit must return null and set MSC_ERROR_TOO_MANY_SESSIONS.
    EXPECT_EQ(QTTSSessionBegin(params().c_str(), &error), nullptr);
    EXPECT_EQ(error, MSC_ERROR_TOO_MANY_SESSIONS);
    // Ending the oldest session frees one slot, which the next begin must then be able to use.
    ASSERT_EQ(QTTSSessionEnd(ids.front().c_str(), ""), MSC_OK);
    EXPECT_NE(QTTSSessionBegin(params().c_str(), &error), nullptr);
    EXPECT_EQ(error, MSC_OK);
}

} // namespace
