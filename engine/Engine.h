#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "AudioQueue.h"
#include "EngineConfig.h"
#include "MandarinLexicon.h"
#include "SessionParams.h"
#include "Synthesizer.h"
#include "UserLexicon.h"

namespace msc {

// The state behind the six functions. Every operation returns an MscError.
class Engine {
public:
    int init(const char* configs);
    const char* beginSession(const char* params, int& error);
    int putText(const char* sessionId, const char* text, unsigned textLength);
    const void* getAudio(const char* sessionId, unsigned& audioLength, int& status, int& error);
    int endSession(const char* sessionId);
    int fini();
    // msc_SetUserLexicon: reads the file (null or "" forgets the one in use).
    int setUserLexicon(const char* path, unsigned& entries, unsigned& skippedLines);
    // msc_TextReading: what the session would say for the text, as text.
    const char* textReading(const char* sessionId, const char* text, unsigned textLength, int& error);
    // msc_TextCut: the length of the first piece of a text too long for one go.
    int textCut(const char* sessionId, const char* text, unsigned textLength, unsigned maxBytes, unsigned& cut);
    // msc_AudioTextOffset: how far in the session's text the audio handed out has come.
    int audioTextOffset(const char* sessionId, unsigned& offset);

private:
    struct Session {
        std::string id;
        SessionParams params;
        std::mutex mutex;                  // one call at a time for this session
        std::shared_ptr<AudioQueue> queue; // the current text's audio; null before the first text
        AudioQueue::Samples handedOut;     // the piece the caller is reading
        bool collected = false;            // the current text's audio has been handed out
        int finalError = 0;
        std::size_t textLength = 0; // bytes of the current text, as put
        std::size_t reached = 0;    // the byte of it up to which the audio handed out comes
        std::string reading;        // the last msc_TextReading answer, which the caller may be reading
    };

    struct Lexicons {
        std::shared_ptr<const MandarinLexicon> builtIn;
        std::shared_ptr<const UserLexicon> user;
    };

    // Under mutex_: MSC_OK when the engine is initialised and the call's argument is given.
    int readyFor(const char* argument) const;
    // Under mutex_: the open session with this id, or null with error set.
    std::shared_ptr<Session> find(const char* sessionId, int& error);
    // find() under its own hold of mutex_.
    std::shared_ptr<Session> lookUp(const char* sessionId, int& error);
    // The session with its checks for a text (QTTSTextPut, msc_TextReading); under neither lock.
    std::shared_ptr<Session> sessionForText(const char* sessionId, const char* text, unsigned textLength, int& error,
                                            Lexicons& lexicons);
    // The decoded text's segments as the session's voice speaks them; under the session's lock.
    static int plan(const Session& session, std::string_view text, const Lexicons& lexicons,
                    std::vector<SpeechSegment>& segments);

    std::mutex mutex_;
    EngineConfig config_;
    std::unordered_map<std::string, std::shared_ptr<Session>> sessions_;
    std::shared_ptr<Synthesizer> synthesizer_; // set while the engine is initialised
    Lexicons lexicons_;                        // the built-in one loaded once for the process
    std::uint64_t nextSessionNumber_ = 1;      // never reused, so ended ids stay unknown
};

// The process's engine. It is never destroyed: its worker may still run when
// static objects are torn down at exit.
Engine& theEngine();

} // namespace msc
