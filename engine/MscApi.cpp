// The exported functions and the error texts: C linkage, no exception
// ever leaves the library.
#include <new>

#include "Engine.h"
#include "msc.h"

namespace {

// Runs one engine call and turns any exception into a return code, so nothing thrown crosses the C
// boundary: std::bad_alloc becomes MSC_ERROR_OUT_OF_MEMORY, anything else
// MSC_ERROR_SYNTHESIS_FAILED.
template <typename Call>
int guarded(Call call)
{
    try {
        return call();
    } catch (const std::bad_alloc&) {
        return MSC_ERROR_OUT_OF_MEMORY;
    } catch (...) {
        return MSC_ERROR_SYNTHESIS_FAILED;
    }
}

} // namespace

extern "C" {

// configs goes to the engine as given; the result is the engine's code, or the code for a caught
// exception.
MSC_API int QTTSInit(const char* configs)
{
    return guarded([&] { return msc::theEngine().init(configs); });
}

// The id is returned only with MSC_OK; on any error, a caught exception included, the caller gets
// null, and gets the code as well when errorCode is not null.
MSC_API const char* QTTSSessionBegin(const char* params, int* errorCode)
{
    const char* id = nullptr;
    // code starts as MSC_OK and is set by beginSession; the lambda returns it so that guarded can
    // replace it if an exception is caught.
    const int error = guarded([&] {
        int code = MSC_OK;
        id = msc::theEngine().beginSession(params, code);
        return code;
    });
    if (error != MSC_OK)
        id = nullptr;
    if (errorCode)
        *errorCode = error;
    return id;
}

// The trailing parameter is unnamed and never read.
MSC_API int QTTSTextPut(const char* sessionId, const char* text, unsigned int textLen, const char*)
{
    return guarded([&] { return msc::theEngine().putText(sessionId, text, textLen); });
}

// Every out pointer may be null. Audio that comes back together with an error is passed on with
// its length and status; only when there is no audio are length and status reset to 0 and
// MSC_STATUS_DONE, so an error without audio always reads as finished with nothing.
MSC_API const void* QTTSAudioGet(const char* sessionId, unsigned int* audioLen, int* synthStatus, int* errorCode)
{
    const void* audio = nullptr;
    unsigned length = 0;
    int status = MSC_STATUS_DONE;
    const int error = guarded([&] {
        int code = MSC_OK;
        audio = msc::theEngine().getAudio(sessionId, length, status, code);
        return code;
    });
    if (error != MSC_OK && !audio) {
        length = 0;
        status = MSC_STATUS_DONE;
    }
    if (audioLen)
        *audioLen = length;
    if (synthStatus)
        *synthStatus = status;
    if (errorCode)
        *errorCode = error;
    return audio;
}

// The second parameter is unnamed and ignored.
MSC_API int QTTSSessionEnd(const char* sessionId, const char*)
{
    return guarded([&] { return msc::theEngine().endSession(sessionId); });
}

MSC_API int QTTSFini(void)
{
    return guarded([] { return msc::theEngine().fini(); });
}

// Counts the engine leaves behind on failure are discarded: both out values read 0 unless the
// result is MSC_OK, and either pointer may be null.
MSC_API int msc_SetUserLexicon(const char* path, unsigned int* entries, unsigned int* skippedLines)
{
    unsigned taken = 0, skipped = 0;
    const int error = guarded([&] { return msc::theEngine().setUserLexicon(path, taken, skipped); });
    if (error != MSC_OK)
        taken = skipped = 0;
    if (entries)
        *entries = taken;
    if (skippedLines)
        *skippedLines = skipped;
    return error;
}

// As with a session id, the reading text is handed out only with MSC_OK and is null otherwise.
MSC_API const char* msc_TextReading(const char* sessionId, const char* text, unsigned int textLen, int* errorCode)
{
    const char* reading = nullptr;
    const int error = guarded([&] {
        int code = MSC_OK;
        reading = msc::theEngine().textReading(sessionId, text, textLen, code);
        return code;
    });
    if (error != MSC_OK)
        reading = nullptr;
    if (errorCode)
        *errorCode = error;
    return reading;
}

// cutLen is written only when it is given, and it is 0 on any error.
MSC_API int msc_TextCut(const char* sessionId, const char* text, unsigned int textLen, unsigned int maxBytes,
                        unsigned int* cutLen)
{
    unsigned cut = 0;
    const int error = guarded([&] { return msc::theEngine().textCut(sessionId, text, textLen, maxBytes, cut); });
    if (cutLen)
        *cutLen = error == MSC_OK ? cut : 0;
    return error;
}

// textOffset, when given, gets the engine's offset on success and 0 on any error.
MSC_API int msc_AudioTextOffset(const char* sessionId, unsigned int* textOffset)
{
    unsigned offset = 0;
    const int error = guarded([&] { return msc::theEngine().audioTextOffset(sessionId, offset); });
    if (textOffset)
        *textOffset = error == MSC_OK ? offset : 0;
    return error;
}

// Each code maps to a string literal, so the pointer needs no freeing and stays valid; codes
// outside the list get a fixed fallback, never null.
MSC_API const char* msc_ErrorText(int code)
{
    switch (code) {
    case MSC_OK:
        return "success";
    case MSC_ERROR_NOT_INITIALIZED:
        return "the engine is not initialised";
    case MSC_ERROR_ALREADY_INITIALIZED:
        return "the engine is already initialised";
    case MSC_ERROR_INVALID_CONFIG:
        return "malformed configuration string";
    case MSC_ERROR_INVALID_PARAMETER:
        return "invalid parameter";
    case MSC_ERROR_UNKNOWN_VOICE:
        return "unknown voice";
    case MSC_ERROR_UNKNOWN_SESSION:
        return "unknown session";
    case MSC_ERROR_NO_TEXT:
        return "no text has been put for this session";
    case MSC_ERROR_SESSION_BUSY:
        return "the previous text's audio has not been collected";
    case MSC_ERROR_TEXT_TOO_LONG:
        return "text longer than max_text_size";
    case MSC_ERROR_TEXT_ENCODING:
        return "text bytes invalid in the session's encoding";
    case MSC_ERROR_SYNTHESIS_FAILED:
        return "synthesis failed";
    case MSC_ERROR_OUT_OF_MEMORY:
        return "out of memory";
    case MSC_ERROR_ENGINE_UNAVAILABLE:
        return "the speech back end or its data could not be loaded";
    case MSC_ERROR_TOO_MANY_SESSIONS:
        return "too many open sessions";
    case MSC_ERROR_LEXICON_UNREADABLE:
        return "the user lexicon is no regular file, too large, or unreadable";
    default:
        return "unknown error code";
    }
}

} // extern "C"
