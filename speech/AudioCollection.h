#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

class SpeechSdk;

// How long the collection of one text's audio may wait and how far it may grow.
struct AudioCollectionLimits {
    // A text whose engine reports no end this long after its last piece has failed.
    std::chrono::milliseconds endStatusTimeout{60000};
    // Pause after a poll that brought no audio, so that waiting does not spin a core.
    std::chrono::milliseconds idlePollPause{2};
    // A text whose audio grows beyond this has failed (about 35 minutes at 16000 Hz).
    std::size_t maxAudioBytes = std::size_t(64) << 20;
};

enum class CollectOutcome { Finished, Failed, Stopped };

// Polls the engine for the audio of the text put last in the session until the engine reports its end,
// handing each piece to onPiece (the engine's bytes, valid during the call only); onPiece returns false
// to stop. Failed when the engine reports an error (errorCode receives it, when given), goes silent
// longer than the limit, or the text's audio grows beyond it.
CollectOutcome CollectAudio(SpeechSdk& sdk, const std::string& sessionId, const AudioCollectionLimits& limits,
                            const std::function<bool(std::string_view piece)>& onPiece, int* errorCode = nullptr);
