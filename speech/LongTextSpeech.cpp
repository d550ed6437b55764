/*
 * Tests whether GBK text is blank, and speaks a long text piece by piece. Blank pieces are
 * skipped, and each piece's put and collection result is mapped to one outcome.
 */
#include "speech/LongTextSpeech.h"

#include "speech/SpeechSdk.h"
#include "speech/TextPieces.h"

bool BlankGbkText(std::string_view text, bool breaksAreBlank)
{
    for (std::size_t at = 0; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        // A lead byte followed by another byte starts a two-byte character, and only A1 A1, the
        // full-width space, is blank. A lead byte at the very end is taken alone and is not blank.
        if (lead >= 0x81 && lead <= 0xFE && at + 1 < text.size()) {
            if (lead != 0xA1 || static_cast<unsigned char>(text[at + 1]) != 0xA1)
                return false;
            at += 2;
        } else {
            const bool blank = lead == ' ' || (breaksAreBlank && (lead == '\t' || lead == '\r' || lead == '\n'));
            if (!blank)
                return false;
            ++at;
        }
    }
    return true;
}

LongTextResult SpeakLongText(SpeechSdk& sdk, const std::string& sessionId, TextPieces& pieces,
                             const AudioCollectionLimits& limits,
                             const std::function<bool(std::string_view audio)>& onAudio,
                             const std::function<void()>& onPieceDone)
{
    while (const std::optional<std::string> piece = pieces.next()) {
        if (BlankGbkText(*piece))
            continue;
        if (const int put = sdk.textPut(sessionId, *piece); put != 0)
            return {LongTextResult::Outcome::Refused, put};
        int error = 0;
        switch (CollectAudio(sdk, sessionId, limits, onAudio, &error)) {
        case CollectOutcome::Finished:
            if (onPieceDone)
                onPieceDone();
            break;
        case CollectOutcome::Stopped:
            return {LongTextResult::Outcome::Stopped, 0};
        case CollectOutcome::Failed:
            // error stays 0 when collection stopped at a limit rather than on an engine code.
            return {LongTextResult::Outcome::Failed, error};
        }
    }
    // No pieces, or only blank ones, finish with code 0.
    return {};
}
