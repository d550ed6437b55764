#pragma once

#include "engine/msc.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// The speech engine library, bound at run time by its six C functions. Without the library,
// or with one of the functions missing, every call fails with kSdkNotLoaded: initialisation
// fails and no session can begin, as if the engine had refused.
//
// Four more functions are bound when the library has them (an older one lacks them, and is
// used all the same): the user's pronunciation dictionary, a text's reading, how far in the text
// the audio has come and where to cut a long text. Without them those calls fail with
// kFunctionMissing.
//
// All strings are zero-terminated GBK byte strings; nothing is converted.
class SpeechSdk {
public:
    // The code of every call while no library is bound; the engine's own codes are positive.
    static constexpr int kSdkNotLoaded = -1;
    // The code of an optional function the bound library lacks.
    static constexpr int kFunctionMissing = -2;
    static constexpr const char* kLibraryName = "libmsc.so";

    SpeechSdk() = default;
    SpeechSdk(const SpeechSdk&) = delete;
    SpeechSdk& operator=(const SpeechSdk&) = delete;
    // The library stays mapped for the life of the process: the engine may run threads of its
    // own, which an unmapping would pull the code from under.
    ~SpeechSdk() = default;

    // Opens fileName in each directory in turn, then by its bare name through the system's
    // library search path, and looks up the six functions. True when all were found; a
    // library that lacks one is let go and the search goes on.
    bool load(const std::vector<std::filesystem::path>& directories, const std::string& fileName = kLibraryName);
    bool loaded() const { return init_ != nullptr; }
    // The file that was bound, empty when none.
    const std::filesystem::path& libraryFile() const { return file_; }
    // After a load that found nothing usable: where the library belongs (fileName in the last
    // directory given: the installed layout's own, or the program's), and a file that was there
    // but could not be bound (empty when none was).
    const std::filesystem::path& soughtFile() const { return sought_; }
    const std::filesystem::path& unusableFile() const { return unusable_; }

    int init(const std::string& configs);
    // The engine's id, or null; errorCode receives the engine's code (kSdkNotLoaded unbound).
    const char* sessionBegin(const std::string& params, int* errorCode);
    int textPut(const std::string& sessionId, const std::string& text);
    // A piece of audio owned by the engine and valid until the next call for the session.
    const void* audioGet(const std::string& sessionId, unsigned int* audioLen, int* synthStatus, int* errorCode);
    int sessionEnd(const std::string& sessionId, const std::string& hints);
    int fini();

    // msc_SetUserLexicon: the engine reads the file (a missing one counts as empty); entries
    // and skippedLines (may be null) receive what it took and what it could not read.
    int setUserLexicon(const std::filesystem::path& file, unsigned int* entries = nullptr,
                       unsigned int* skippedLines = nullptr);
    // msc_TextReading: what the session says for the text, as UTF-8 (pinyin with tone digits
    // for Chinese); null on failure, with errorCode set.
    const char* textReading(const std::string& sessionId, const std::string& text, int* errorCode);
    // msc_TextCut: the length of the first piece of at most maxBytes of a text too long for one go,
    // cut where the session reads it as in the whole text; only the text's start is looked at.
    int textCut(const std::string& sessionId, std::string_view text, unsigned int maxBytes, unsigned int* cutLen);
    // msc_AudioTextOffset: the byte of the session's text up to which the audio handed out so far
    // speaks it; 0 on failure.
    int audioTextOffset(const std::string& sessionId, unsigned int* offset);

private:
    // The engine's own declarations give the types, so that a change of signature fails to compile here.
    using InitFn = decltype(&QTTSInit);
    using SessionBeginFn = decltype(&QTTSSessionBegin);
    using TextPutFn = decltype(&QTTSTextPut);
    using AudioGetFn = decltype(&QTTSAudioGet);
    using SessionEndFn = decltype(&QTTSSessionEnd);
    using FiniFn = decltype(&QTTSFini);
    using SetUserLexiconFn = decltype(&msc_SetUserLexicon);
    using TextReadingFn = decltype(&msc_TextReading);
    using AudioTextOffsetFn = decltype(&msc_AudioTextOffset);
    using TextCutFn = decltype(&msc_TextCut);

    bool bind(void* handle);

    InitFn init_ = nullptr;
    SessionBeginFn sessionBegin_ = nullptr;
    TextPutFn textPut_ = nullptr;
    AudioGetFn audioGet_ = nullptr;
    SessionEndFn sessionEnd_ = nullptr;
    FiniFn fini_ = nullptr;
    SetUserLexiconFn setUserLexicon_ = nullptr;
    TextReadingFn textReading_ = nullptr;
    TextCutFn textCut_ = nullptr;
    AudioTextOffsetFn audioTextOffset_ = nullptr;
    std::filesystem::path file_;
    std::filesystem::path sought_;
    std::filesystem::path unusable_;
};
