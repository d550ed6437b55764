/*
 * Tests loading, configuring, initialising and closing the engine library through SpeechSdk and
 * its set-up helpers. They use a test library from LANGQUE_FAKE_MSC_DIR whose calls FakeEngine
 * records and whose behaviour FakeEngine::setMode switches. SetUpSpeechSdk searches the given
 * directories in order, runs the list-filling callback, then calls init once with
 * SdkConfiguration(). Closing ends a held session and releases the library only when that end
 * succeeds. Lookup through SystemPaths prefers the program's own directories and passes over a
 * prefix anybody can write.
 */
#include "speech/SpeechSdk.h"
#include "platform/SystemPaths.h"
#include "platform/TextCodec.h"
#include "speech/SdkSetUp.h"
#include "speech/SpeechState.h"
#include "support/FakeEngine.h"
#include "support/FakeSynthesisView.h"
#include "support/InstalledLayout.h"

#include <gtest/gtest.h>

#include <regex>
#include <sys/stat.h>

TEST(SdkConfiguration, FivePiecesInOrderWithAnEightCharacterId)
{
    // The string must have exactly five pieces in this order: an eight-character alphanumeric
    // appid, then fixed timeout, codec and size values.
    const std::string configuration = SdkConfiguration();
    EXPECT_TRUE(std::regex_match(configuration,
                                 std::regex("server_url=[^,= ]+/index\\.htm,appid=[0-9A-Za-z]{8},timeout=10000,"
                                            "coding_libs=speex\\.dll,max_text_size=2048")))
        << configuration;
}

class SpeechSdkSetUp : public testing::Test {
protected:
    TempDir dir_;
    // engine_ takes dir_, so dir_ must stay declared first to be constructed before it.
    FakeEngine engine_{dir_};
    SpeechSdk sdk_;
    SpeechState state_;
    FakeSynthesisView view_;

    // Releasing after every test keeps a loaded library from carrying over into the next one.
    void TearDown() override { sdk_.fini(); }
};

TEST_F(SpeechSdkSetUp, DirectoriesComeFirstAndTheListsFillBeforeInit)
{
    TempDir empty;
    // The empty directory comes first, so finding the library in the second proves the search
    // moves past a directory that lacks it.
    SetUpSpeechSdk(sdk_, {empty.path(), LANGQUE_FAKE_MSC_DIR}, view_, [this] {
        // This check runs inside the callback: no engine call may come before the lists are
        // filled.
        EXPECT_TRUE(engine_.calls().empty()) << "the engine was initialised before the lists were filled";
        view_.log.push_back("fill");
    });
    EXPECT_EQ(sdk_.libraryFile(), std::filesystem::path(LANGQUE_FAKE_MSC_DIR) / "libmsc.so");
    EXPECT_EQ(view_.log, (std::vector<std::string>{"fill", "status 已成功连接服务器"}));
    EXPECT_EQ(engine_.calls(), (std::vector<std::string>{"init " + SdkConfiguration()}));
}

TEST_F(SpeechSdkSetUp, RefusedInitShowsTheFailureAndIsNotRetried)
{
    // The mode is set before set-up, so the very first init is refused.
    FakeEngine::setMode("refuse-init");
    SetUpSpeechSdk(sdk_, {LANGQUE_FAKE_MSC_DIR}, view_, [] {});
    // The library was found and stays loaded; only its init failed.
    EXPECT_TRUE(sdk_.loaded());
    EXPECT_EQ(view_.log, (std::vector<std::string>{"status 初始化失败"}));
    // A single recorded call shows the refused init is not tried again.
    EXPECT_EQ(engine_.calls().size(), 1u);
}

TEST_F(SpeechSdkSetUp, CloseEndsTheHeldSessionAndReleasesOnlyAfterASuccessfulEnd)
{
    struct Row {
        const char* name;
        bool begin;
        const char* endMode;
        bool released;
    };
    const std::vector<Row> rows = {
        {"never synthesised", false, "ok", true},
        {"after a synthesis", true, "ok", true},
        {"end refused", true, "end-fails", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row resets the mode and sets up anew, since the previous row ended with fini.
        FakeEngine::setMode("ok");
        SetUpSpeechSdk(sdk_, {LANGQUE_FAKE_MSC_DIR}, view_, [] {});
        state_.currentSessionId.clear();
        if (row.begin) {
            int error = 0;
            // A session is begun directly on the SDK and its id is stored in the state, as a
            // synthesis run would do.
            state_.currentSessionId = sdk_.sessionBegin("vcn=xiaoyan", &error);
        }
        const std::string id = state_.currentSessionId;
        // The end mode applies only after the begin, and clear() drops the set-up calls, so only
        // the close sequence is compared.
        FakeEngine::setMode(row.endMode);
        engine_.clear();

        const int ended = EndSpeechSession(sdk_, state_);
        if (ended == 0)
            ReleaseSpeechSdk(sdk_);

        // Without a held session nothing is ended and the end returns 0. With one, the end carries
        // the id and the GBK close reason, and fini follows unless the end was refused.
        std::vector<std::string> expected;
        if (row.begin)
            expected.push_back("end " + id + " " + gbk("正常关闭"));
        if (row.released)
            expected.push_back("fini");
        EXPECT_EQ(engine_.calls(), expected);
        EXPECT_EQ(ended == 0, row.released);
        EXPECT_EQ(state_.currentSessionId, id) << "the end clears no id";
        sdk_.fini();
    }
}

// An installed program finds its engine through the layout, not through a run path (which an
// interposing loader, as under AddressSanitizer, does not honour); it prefers its own copies and
// passes over an engine directory that others could have filled.
TEST(SpeechSdkLocation, TheInstalledEngineIsFoundInTheProgramsOwnDirectoriesOnly)
{
    const std::filesystem::path engine = std::filesystem::path(LANGQUE_FAKE_MSC_DIR) / "libmsc.so";
    struct Row {
        const char* name;
        bool besideTheProgram;
        mode_t prefixMode;
        const char* found; // "bin", "lib", or nullptr for neither
    };
    // A library only in lib is found there, a second copy in bin wins over lib, and a prefix with
    // mode 0777 makes the lib copy unusable.
    const Row rows[] = {
        {"installed", false, 0755, "lib"},
        {"a copy beside the program as well", true, 0755, "bin"},
        {"a prefix that anybody can write", false, 0777, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row gets a fresh layout, so copies and modes from one row cannot reach the next.
        const InstalledLayout layout;
        std::filesystem::copy_file(engine, layout.lib() / "libmsc.so");
        if (row.besideTheProgram)
            std::filesystem::copy_file(engine, layout.bin() / "libmsc.so");
        ::chmod(layout.prefix().c_str(), row.prefixMode);

        SpeechSdk sdk;
        sdk.load(SystemPaths(layout.bin()).libraryDirectories());
        if (row.found == nullptr) {
            // Only the rejection of the lib copy is asserted; whatever else the search may find is
            // not checked.
            EXPECT_NE(sdk.libraryFile(), layout.lib() / "libmsc.so");
        } else {
            EXPECT_TRUE(sdk.loaded());
            const auto directory = std::string(row.found) == "bin" ? layout.bin() : layout.lib();
            EXPECT_EQ(sdk.libraryFile(), directory / "libmsc.so");
        }
    }
}

TEST_F(SpeechSdkSetUp, ALibraryWithoutTheOptionalFunctionsIsUsedAllTheSame)
{
    // A lexicon path is passed to a library that lacks the lexicon function. Set-up still succeeds
    // with the usual status and a single init.
    SetUpSpeechSdk(
        sdk_, {LANGQUE_FAKE_MSC_DIR}, view_, [] {}, dir_.path() / "lexicon.txt");
    EXPECT_TRUE(sdk_.loaded());
    EXPECT_EQ(view_.log, (std::vector<std::string>{"status 已成功连接服务器"}));
    EXPECT_EQ(engine_.calls(), (std::vector<std::string>{"init " + SdkConfiguration()}));
    // A loaded library without the function answers kFunctionMissing, while a never-loaded
    // SpeechSdk answers kSdkNotLoaded, which keeps the two cases apart.
    EXPECT_EQ(sdk_.setUserLexicon(dir_.path() / "lexicon.txt"), SpeechSdk::kFunctionMissing);
    int error = 0;
    EXPECT_EQ(sdk_.textReading("id", "text", &error), nullptr);
    EXPECT_EQ(error, SpeechSdk::kFunctionMissing);

    SpeechSdk unbound;
    EXPECT_EQ(unbound.setUserLexicon(dir_.path() / "lexicon.txt"), SpeechSdk::kSdkNotLoaded);
    EXPECT_EQ(unbound.textReading("id", "text", &error), nullptr);
    EXPECT_EQ(error, SpeechSdk::kSdkNotLoaded);
}
