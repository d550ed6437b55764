/*
 * Binds the engine library at run time with dlopen and dlsym. load tries each candidate file and
 * bind looks up the six required functions and the four optional ones. Each wrapper then forwards
 * to the bound pointer, or returns kSdkNotLoaded or kFunctionMissing. loaded() tests init_, and
 * bind sets all six required pointers together, so a partly bound library is never kept. Until
 * load succeeds, every other call only reports an error code.
 */
#include "speech/SpeechSdk.h"

#include "speech/Logging.h"

#include <algorithm>
#include <dlfcn.h>

namespace {

// dlsym returns void*; the cast to the function pointer type F is the usual POSIX way to call what
// it found.
template <class F>
F lookUp(void* handle, const char* name)
{
    return reinterpret_cast<F>(dlsym(handle, name));
}

// The symbol named as the engine's header declares it, with that declaration's type.
#define LOOK_UP(handle, function) lookUp<decltype(&function)>(handle, #function)

} // namespace

bool SpeechSdk::load(const std::vector<std::filesystem::path>& directories, const std::string& fileName)
{
    // A second load after a success keeps the first library and leaves sought_ and unusable_ as
    // they were.
    if (loaded())
        return true;
    std::vector<std::string> candidates;
    for (const auto& directory : directories) {
        if (!directory.empty())
            candidates.push_back((directory / fileName).string());
    }
    // With directories {a, b} this is b/libmsc.so; with no non-empty directory it is the bare
    // name.
    sought_ = candidates.empty() ? std::filesystem::path(fileName) : std::filesystem::path(candidates.back());
    unusable_.clear();
    // Added last, so every given directory is tried before the system's search path.
    candidates.push_back(fileName); // no slash: the system's search path
    for (const auto& candidate : candidates) {
        // RTLD_NOW resolves every symbol at open, so a missing dependency fails here rather than
        // on a later call; RTLD_LOCAL keeps the library's symbols out of the global namespace.
        void* handle = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle && bind(handle)) {
            file_ = candidate;
            return true;
        }
        if (!handle)
            qCDebug(lcSpeech).noquote() << "engine library not opened:" << dlerror();
        else
            qCDebug(lcSpeech).noquote() << "engine library lacks one of its six functions:" << candidate.c_str();
        // Only a library that could not be bound is closed, so the search goes on with the next
        // candidate; a bound one stays open.
        if (handle)
            dlclose(handle);
        std::error_code ignored;
        // Only the first existing file at a path with a slash is recorded; the bare-name try never
        // counts, because where the system found it is not known.
        if (unusable_.empty() && candidate.find('/') != std::string::npos
            && std::filesystem::exists(candidate, ignored))
            unusable_ = candidate;
    }
    return false;
}

bool SpeechSdk::bind(void* handle)
{
    const auto init = LOOK_UP(handle, QTTSInit);
    const auto sessionBegin = LOOK_UP(handle, QTTSSessionBegin);
    const auto textPut = LOOK_UP(handle, QTTSTextPut);
    const auto audioGet = LOOK_UP(handle, QTTSAudioGet);
    const auto sessionEnd = LOOK_UP(handle, QTTSSessionEnd);
    const auto fini = LOOK_UP(handle, QTTSFini);
    // Nothing is stored unless all six are found, which keeps loaded() all or nothing.
    if (!init || !sessionBegin || !textPut || !audioGet || !sessionEnd || !fini)
        return false;
    init_ = init;
    sessionBegin_ = sessionBegin;
    textPut_ = textPut;
    audioGet_ = audioGet;
    sessionEnd_ = sessionEnd;
    fini_ = fini;
    // The four optional pointers may stay null; their wrappers then report kFunctionMissing.
    setUserLexicon_ = LOOK_UP(handle, msc_SetUserLexicon);
    textReading_ = LOOK_UP(handle, msc_TextReading);
    audioTextOffset_ = LOOK_UP(handle, msc_AudioTextOffset);
    textCut_ = LOOK_UP(handle, msc_TextCut);
    return true;
}

int SpeechSdk::init(const std::string& configs)
{
    return init_ ? init_(configs.c_str()) : kSdkNotLoaded;
}

const char* SpeechSdk::sessionBegin(const std::string& params, int* errorCode)
{
    if (!sessionBegin_) {
        if (errorCode)
            *errorCode = kSdkNotLoaded;
        return nullptr;
    }
    return sessionBegin_(params.c_str(), errorCode);
}

int SpeechSdk::textPut(const std::string& sessionId, const std::string& text)
{
    if (!textPut_)
        return kSdkNotLoaded;
    // The length comes from size(), so it does not depend on a terminating zero; the last argument
    // is an empty parameter string.
    return textPut_(sessionId.c_str(), text.c_str(), static_cast<unsigned int>(text.size()), "");
}

const void* SpeechSdk::audioGet(const std::string& sessionId, unsigned int* audioLen, int* synthStatus, int* errorCode)
{
    if (!audioGet_) {
        // The length is cleared so that a caller reading it after the failure sees no audio.
        if (audioLen)
            *audioLen = 0;
        if (errorCode)
            *errorCode = kSdkNotLoaded;
        return nullptr;
    }
    return audioGet_(sessionId.c_str(), audioLen, synthStatus, errorCode);
}

int SpeechSdk::sessionEnd(const std::string& sessionId, const std::string& hints)
{
    return sessionEnd_ ? sessionEnd_(sessionId.c_str(), hints.c_str()) : kSdkNotLoaded;
}

int SpeechSdk::fini()
{
    return fini_ ? fini_() : kSdkNotLoaded;
}

int SpeechSdk::setUserLexicon(const std::filesystem::path& file, unsigned int* entries, unsigned int* skippedLines)
{
    if (!setUserLexicon_)
        return loaded() ? kFunctionMissing : kSdkNotLoaded;
    return setUserLexicon_(file.c_str(), entries, skippedLines);
}

const char* SpeechSdk::textReading(const std::string& sessionId, const std::string& text, int* errorCode)
{
    if (!textReading_) {
        if (errorCode)
            *errorCode = loaded() ? kFunctionMissing : kSdkNotLoaded;
        return nullptr;
    }
    return textReading_(sessionId.c_str(), text.c_str(), static_cast<unsigned int>(text.size()), errorCode);
}

int SpeechSdk::textCut(const std::string& sessionId, std::string_view text, unsigned int maxBytes, unsigned int* cutLen)
{
    // Cleared before either early return, so the caller never reads a stale length.
    if (cutLen)
        *cutLen = 0;
    if (!textCut_)
        return loaded() ? kFunctionMissing : kSdkNotLoaded;
    // Only the text's start is looked at; a text of 4 GiB or more is shown that far.
    const auto length = static_cast<unsigned int>(std::min<std::size_t>(text.size(), 0xFFFFFFFFu));
    return textCut_(sessionId.c_str(), text.data(), length, maxBytes, cutLen);
}

int SpeechSdk::audioTextOffset(const std::string& sessionId, unsigned int* offset)
{
    // Cleared first, so the documented 0 holds on every failure path.
    if (offset)
        *offset = 0;
    if (!audioTextOffset_)
        return loaded() ? kFunctionMissing : kSdkNotLoaded;
    return audioTextOffset_(sessionId.c_str(), offset);
}
