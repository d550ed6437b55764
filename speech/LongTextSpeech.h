#pragma once

#include "speech/AudioCollection.h"

#include <functional>
#include <string>
#include <string_view>

class SpeechSdk;
class TextPieces;

// How a long text went through the engine.
struct LongTextResult {
    enum class Outcome { Finished, Refused, Failed, Stopped };
    Outcome outcome = Outcome::Finished;
    int errorCode = 0; // the engine's code, when it gave one
};

// Speaks a text of any length through one open session, piece after piece, handing the audio on as it
// comes (the engine's bytes, valid during the call only; onAudio returns false to stop), and telling
// when each piece's audio is complete. Pieces of
// nothing but blanks and line breaks are passed over. Refused when the engine does not take a piece,
// Failed when its audio fails.
LongTextResult SpeakLongText(SpeechSdk& sdk, const std::string& sessionId, TextPieces& pieces,
                             const AudioCollectionLimits& limits,
                             const std::function<bool(std::string_view audio)>& onAudio,
                             const std::function<void()>& onPieceDone = {});

// True when the GBK text holds nothing to say: half- and full-width (A1 A1) spaces only, and also tabs and
// line breaks when they count. Walks whole characters, so that the trail byte of one and the lead of the
// next never pair up.
bool BlankGbkText(std::string_view text, bool breaksAreBlank = true);
