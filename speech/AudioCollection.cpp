/*
 * Drains the audio of one text from the engine by polling audioGet in a loop. Each non-empty piece
 * goes to the caller, and the loop ends on the engine's end status, an engine error, a false from
 * onPiece, or one of the limits.
 */
#include "speech/AudioCollection.h"

#include "speech/Logging.h"
#include "speech/SpeechSdk.h"

#include <thread>

namespace {

constexpr int kEndStatus = 2;

} // namespace

CollectOutcome CollectAudio(SpeechSdk& sdk, const std::string& sessionId, const AudioCollectionLimits& limits,
                            const std::function<bool(std::string_view piece)>& onPiece, int* errorCode)
{
    std::size_t collected = 0;
    auto lastPiece = std::chrono::steady_clock::now();
    int status = 0;
    while (status != kEndStatus) {
        unsigned int length = 0;
        int error = 0;
        // Cleared before each poll so that only a status this call reports can end the loop.
        status = 0;
        const void* piece = sdk.audioGet(sessionId, &length, &status, &error);
        if (error != 0) {
            qCDebug(lcSpeech).noquote() << "synthesis failed, engine code" << error;
            if (errorCode)
                *errorCode = error;
            return CollectOutcome::Failed;
        }
        if (piece && length != 0) {
            collected += length;
            // The total is checked before the piece is handed on, so a piece that passes the limit
            // never reaches onPiece.
            if (collected > limits.maxAudioBytes) {
                qCDebug(lcSpeech).noquote() << "synthesis stopped: the audio passes" << limits.maxAudioBytes << "bytes";
                return CollectOutcome::Failed;
            }
            lastPiece = std::chrono::steady_clock::now();
            if (!onPiece(std::string_view(static_cast<const char*>(piece), length)))
                return CollectOutcome::Stopped;
        } else if (status != kEndStatus) {
            // The silence is timed from the last piece, or from the start when no piece has come
            // yet.
            if (std::chrono::steady_clock::now() - lastPiece > limits.endStatusTimeout) {
                qCDebug(lcSpeech).noquote() << "synthesis stopped: no audio and no end from the engine for"
                                            << limits.endStatusTimeout.count() << "ms";
                return CollectOutcome::Failed;
            }
            std::this_thread::sleep_for(limits.idlePollPause);
        }
    }
    return CollectOutcome::Finished;
}
