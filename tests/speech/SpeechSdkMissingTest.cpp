// Without a usable engine library: none at all, or one that lacks a function. Kept apart from
// the other speech tests, whose libraries, once loaded, the system's search would find again.
#include "platform/TextCodec.h"
#include "speech/SdkSetUp.h"
#include "speech/SpeechSdk.h"
#include "speech/SpeechState.h"
#include "speech/SynthesisRun.h"
#include "support/FakeEngine.h"
#include "support/FakeSynthesisView.h"
#include "support/RecordingPlayers.h"

#include <gtest/gtest.h>

TEST(SpeechSdkMissing, NoLibraryFailsInitialisationAndEveryLaterBegin)
{
    TempDir empty;
    const std::filesystem::path incomplete = LANGQUE_FAKE_MSC_INCOMPLETE_DIR;
    struct Row {
        std::vector<std::filesystem::path> directories;
        std::string status; // the cause, named where the library belongs or where the unusable one lies
    };
    // A library that lacks QTTSFini counts as none; the search goes on and finds nothing more.
    const Row rows[] = {
        {{empty.path()}, "status 找不到语音引擎库：" + (empty.path() / "libmsc.so").string()},
        {{incomplete}, "status 语音引擎库无法载入：" + (incomplete / "libmsc.so").string()},
        {{incomplete, empty.path()}, "status 语音引擎库无法载入：" + (incomplete / "libmsc.so").string()},
    };
    for (const Row& row : rows) {
        const auto& directories = row.directories;
        SCOPED_TRACE(directories.back().string());
        SpeechSdk sdk;
        SpeechState state;
        FakeSynthesisView view;
        bool filled = false;
        SetUpSpeechSdk(sdk, directories, view, [&] {
            filled = true;
            view.log.push_back("fill");
        });
        EXPECT_FALSE(sdk.loaded());
        EXPECT_TRUE(filled);
        EXPECT_EQ(view.log, (std::vector<std::string>{"fill", row.status}));

        // The window stays usable; a start tells the same cause and begins nothing.
        RecordingWavPlayer player;
        SynthesisRun run(sdk, state, view, player);
        view.log.clear();
        run.StartSynthesis();
        EXPECT_EQ(view.log, (std::vector<std::string>{row.status}));
        EXPECT_TRUE(state.currentSessionId.empty());
        EXPECT_TRUE(player.calls.empty());

        // Closing: no session to end, and the release does nothing.
        EXPECT_EQ(EndSpeechSession(sdk, state), 0);
        ReleaseSpeechSdk(sdk);
        unsigned length = 7;
        int status = 0;
        int error = 0;
        EXPECT_EQ(sdk.audioGet("x", &length, &status, &error), nullptr);
        EXPECT_EQ(length, 0u);
        EXPECT_EQ(error, SpeechSdk::kSdkNotLoaded);
        EXPECT_EQ(sdk.textPut("x", "text"), SpeechSdk::kSdkNotLoaded);
        EXPECT_EQ(sdk.sessionEnd("x", "y"), SpeechSdk::kSdkNotLoaded);
    }
}
