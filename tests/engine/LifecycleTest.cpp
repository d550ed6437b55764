// Configuration strings, the order of init and fini, and every function's
// answer when the engine is not running.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "support/MscRun.h"

using namespace msctest;

namespace {

// One configuration string paired with the code QTTSInit must return for it.
struct ConfigRow {
    const char* config;
    int expected;
};

class ConfigTest : public ::testing::TestWithParam<ConfigRow> {
protected:
    // Fini runs after every row, so a row whose init succeeded does not leave the engine running
    // for the next row.
    void TearDown() override { QTTSFini(); }
};

TEST_P(ConfigTest, InitAnswersWithItsCode)
{
    EXPECT_EQ(QTTSInit(GetParam().config), GetParam().expected);
    // Fini succeeds only if init did. A refused configuration must leave the engine not
    // initialized.
    EXPECT_EQ(QTTSFini(), GetParam().expected == MSC_OK ? MSC_OK : MSC_ERROR_NOT_INITIALIZED);
}

// Refused rows cover a key with no "=", an empty key, a repeated key, and a timeout that is not a
// number. They also cover max_text_size values that are empty, zero, negative, followed by
// letters, or too large to hold.
INSTANTIATE_TEST_SUITE_P(
    Strings, ConfigTest,
    ::testing::Values(ConfigRow{kProgramConfig, MSC_OK}, ConfigRow{"", MSC_OK}, ConfigRow{"max_text_size=1", MSC_OK},
                      ConfigRow{"engine_type=local,max_text_size=4096", MSC_OK}, // unknown keys are ignored
                      ConfigRow{"appid=x,,timeout=1,", MSC_OK},                  // empty pieces are skipped
                      ConfigRow{"server_url=a/b=c", MSC_OK},                     // split at the first "="
                      ConfigRow{"appid", MSC_ERROR_INVALID_CONFIG}, ConfigRow{"=x", MSC_ERROR_INVALID_CONFIG},
                      ConfigRow{"appid=a,appid=b", MSC_ERROR_INVALID_CONFIG},
                      ConfigRow{"max_text_size=", MSC_ERROR_INVALID_CONFIG},
                      ConfigRow{"max_text_size=0", MSC_ERROR_INVALID_CONFIG},
                      ConfigRow{"max_text_size=-5", MSC_ERROR_INVALID_CONFIG},
                      ConfigRow{"max_text_size=2k", MSC_ERROR_INVALID_CONFIG},
                      ConfigRow{"max_text_size=99999999999999999999", MSC_ERROR_INVALID_CONFIG},
                      ConfigRow{"timeout=ten", MSC_ERROR_INVALID_CONFIG}));

TEST(Lifecycle, EveryFunctionRefusesBeforeInitAndAfterFini)
{
    // The same checks run twice. The first pass is before any init, with an id never issued; the
    // second is after fini, with an id that belonged to a live session holding text.
    for (const bool afterFini : {false, true}) {
        SCOPED_TRACE(afterFini ? "after fini" : "before init");
        std::string staleId;
        if (afterFini) {
            ASSERT_EQ(QTTSInit(kProgramConfig), MSC_OK);
            int error = -1;
            const char* id = QTTSSessionBegin(params().c_str(), &error);
            ASSERT_NE(id, nullptr);
            staleId = id;
            ASSERT_EQ(QTTSTextPut(id, "hello", 5, ""), MSC_OK);
            ASSERT_EQ(QTTSFini(), MSC_OK);
        }
        // Before init, no session exists, so the id only needs the form of one.
        const char* id = afterFini ? staleId.c_str() : "msc-session-1";
        int error = -1;
        EXPECT_EQ(QTTSSessionBegin(params().c_str(), &error), nullptr);
        EXPECT_EQ(error, MSC_ERROR_NOT_INITIALIZED);
        EXPECT_EQ(QTTSTextPut(id, "hello", 5, ""), MSC_ERROR_NOT_INITIALIZED);
        // length and offset start at 7 so the test can see that a refusing call still overwrites
        // them with 0.
        unsigned length = 7;
        int status = 0;
        EXPECT_EQ(QTTSAudioGet(id, &length, &status, &error), nullptr);
        EXPECT_EQ(length, 0u);
        EXPECT_EQ(status, 2); // nothing will come, so a caller waiting for the end stops
        EXPECT_EQ(error, MSC_ERROR_NOT_INITIALIZED);
        unsigned offset = 7;
        EXPECT_EQ(msc_AudioTextOffset(id, &offset), MSC_ERROR_NOT_INITIALIZED);
        EXPECT_EQ(offset, 0u);
        EXPECT_EQ(QTTSSessionEnd(id, ""), MSC_ERROR_NOT_INITIALIZED);
        EXPECT_EQ(QTTSFini(), MSC_ERROR_NOT_INITIALIZED);
    }
}

TEST(Lifecycle, InitTwiceFailsAndFiniAllowsANewStartWithFreshState)
{
    ASSERT_EQ(QTTSInit(kProgramConfig), MSC_OK);
    // A second init is refused before its string is parsed. Even "garbage" answers
    // ALREADY_INITIALIZED, not INVALID_CONFIG.
    EXPECT_EQ(QTTSInit(kProgramConfig), MSC_ERROR_ALREADY_INITIALIZED);
    EXPECT_EQ(QTTSInit("garbage"), MSC_ERROR_ALREADY_INITIALIZED);
    int error = -1;
    // This session is left open across fini.
    const std::string oldId = QTTSSessionBegin(params().c_str(), &error);
    ASSERT_EQ(QTTSFini(), MSC_OK);

    // max_text_size=4 lets the 4-byte "Tom." through and refuses the 5-byte "Toms.".
    ASSERT_EQ(QTTSInit("max_text_size=4"), MSC_OK);
    // Sessions from the previous start are gone after fini.
    EXPECT_EQ(QTTSTextPut(oldId.c_str(), "hi", 2, ""), MSC_ERROR_UNKNOWN_SESSION);
    const Synthesis fits = synthesize(params({{"vcn", "henry"}}), "Tom.");
    EXPECT_TRUE(fits.complete());
    EXPECT_GT(fits.pcm.size(), 0u);
    // The new start's own limit holds, not the old one's.
    EXPECT_EQ(synthesize(params(), "Toms.").putError, MSC_ERROR_TEXT_TOO_LONG);
    EXPECT_EQ(QTTSFini(), MSC_OK);
    EXPECT_EQ(QTTSFini(), MSC_ERROR_NOT_INITIALIZED);
}

TEST(Lifecycle, NullArgumentsAreRefusedWithoutCrashing)
{
    // A null config is refused, unlike the empty string, which ConfigTest accepts.
    EXPECT_EQ(QTTSInit(nullptr), MSC_ERROR_INVALID_CONFIG);
    ASSERT_EQ(QTTSInit(kProgramConfig), MSC_OK);
    int error = -1;
    EXPECT_EQ(QTTSSessionBegin(nullptr, &error), nullptr);
    EXPECT_EQ(error, MSC_ERROR_INVALID_PARAMETER);
    // With a null error pointer, begin still returns null for an unknown voice, and on the next
    // line still returns an id for valid parameters.
    EXPECT_EQ(QTTSSessionBegin("vcn=nobody", nullptr), nullptr);
    const char* id = QTTSSessionBegin(params().c_str(), nullptr);
    ASSERT_NE(id, nullptr);
    EXPECT_EQ(QTTSTextPut(nullptr, "a", 1, ""), MSC_ERROR_INVALID_PARAMETER);
    EXPECT_EQ(QTTSTextPut(id, nullptr, 1, ""), MSC_ERROR_INVALID_PARAMETER);
    // Null params are accepted with real text two lines below. So what sets this row apart is the
    // zero length.
    EXPECT_EQ(QTTSTextPut(id, "a", 0, nullptr), MSC_ERROR_INVALID_PARAMETER);
    EXPECT_EQ(QTTSAudioGet(nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(QTTSTextPut(id, "hello", 5, nullptr), MSC_OK);
    // Out-parameters are optional.
    for (int i = 0; i < 3; ++i)
        QTTSAudioGet(id, nullptr, nullptr, nullptr);
    Synthesis rest;
    // collect drains whatever the out-parameter-free polls left, and the session must still reach
    // status 2.
    collect(id, rest);
    EXPECT_EQ(rest.finalStatus, 2);
    EXPECT_EQ(QTTSSessionEnd(nullptr, nullptr), MSC_ERROR_INVALID_PARAMETER);
    EXPECT_EQ(QTTSSessionEnd(id, nullptr), MSC_OK);
    EXPECT_EQ(QTTSFini(), MSC_OK);
}

TEST(Lifecycle, EveryCodeHasItsOwnText)
{
    std::set<std::string> texts;
    // The codes run contiguously from MSC_OK to MSC_ERROR_TOO_MANY_SESSIONS. The set holds as many
    // texts as there are codes only if no two texts are equal.
    for (int code = MSC_OK; code <= MSC_ERROR_TOO_MANY_SESSIONS; ++code)
        texts.insert(msc_ErrorText(code));
    // The + 1 counts the whole range only when MSC_OK is 0.
    EXPECT_EQ(texts.size(), static_cast<std::size_t>(MSC_ERROR_TOO_MANY_SESSIONS + 1));
    // Codes on either side of the range share one fallback text.
    EXPECT_STREQ(msc_ErrorText(-3), "unknown error code");
    EXPECT_STREQ(msc_ErrorText(9999), "unknown error code");
}

} // namespace
