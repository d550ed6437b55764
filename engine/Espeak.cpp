/*
 * Wraps espeak-ng's global synthesizer for the engine. load() initialises it once in synchronous
 * mode and registers onSamples; speak() sets the voice and prosody, then points the file-scope
 * sinks at the caller's callbacks for exactly the span of espeak_Synth, and clears them
 * afterwards. onSamples passes word events and then samples on to those sinks, and a sink that
 * returns false sets sinkStopped, which makes every later callback of that call abort. All of this
 * state is shared, so every caller holds mutex().
 */
#include "Espeak.h"

#include <espeak-ng/espeak_ng.h>

#include <clocale>

#include "msc.h"

namespace msc::espeak {

namespace {

// Set only on success, so a failed load() is tried again in full by the next call.
bool loaded = false;
int rate = 0;
// Null outside speak(), so a callback arriving then makes onSamples abort.
const SampleSink* currentSink = nullptr;
const WordSink* currentWords = nullptr;
bool sinkStopped = false;

constexpr int kBufferMilliseconds = 100;

int onSamples(short* samples, int count, espeak_EVENT* events)
{
    // Returning 1 asks espeak-ng to abort; once the sink has stopped, every later callback of the
    // same call aborts too.
    if (!currentSink || sinkStopped)
        return 1;
    // Words are reported before this callback's samples are handed on, so the word sink always
    // hears first.
    for (const espeak_EVENT* event = events; currentWords && event && event->type != espeakEVENT_LIST_TERMINATED;
         ++event) {
        // Positions count from 1.
        if (event->type == espeakEVENT_WORD && event->text_position > 0 && event->sample >= 0)
            (*currentWords)(static_cast<std::size_t>(event->sample),
                            static_cast<std::size_t>(event->text_position - 1));
    }
    // A callback may carry events without samples; only a real block of samples reaches the sink.
    if (samples && count > 0 && !(*currentSink)(samples, static_cast<std::size_t>(count))) {
        sinkStopped = true;
        return 1;
    }
    return 0;
}

bool apply(const SpeechSegment& segment, const Prosody& prosody)
{
    if (espeak_SetVoiceByName(segment.voice.c_str()) != EE_OK)
        return false;
    // Set after the voice, so that no earlier session's values carry over.
    espeak_SetParameter(espeakRATE, prosody.rate, 0);
    espeak_SetParameter(espeakVOLUME, prosody.volume, 0);
    espeak_SetParameter(espeakPITCH, prosody.pitch, 0);
    espeak_SetParameter(espeakRANGE, prosody.range, 0);
    return true;
}

} // namespace

std::mutex& mutex()
{
    // Never destroyed: the worker may hold it while the process exits.
    static std::mutex* instance = new std::mutex;
    return *instance;
}

int load()
{
    std::lock_guard lock(mutex());
    if (loaded)
        return MSC_OK;
    // The name is copied into a std::string because a later setlocale call may overwrite the
    // buffer it points to.
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    const std::string callerLocale = current ? current : "C";
    espeak_ng_InitializePath(nullptr);
    espeak_ng_ERROR_CONTEXT context = nullptr;
    espeak_ng_STATUS status = espeak_ng_Initialize(&context);
    espeak_ng_ClearErrorContext(&context);
    // Output is set up only after a successful initialisation; synchronous mode delivers all audio
    // through onSamples before espeak_Synth returns.
    if (status == ENS_OK)
        status = espeak_ng_InitializeOutput(ENOUTPUT_MODE_SYNCHRONOUS, kBufferMilliseconds, nullptr);
    // Restored whether or not loading succeeded.
    std::setlocale(LC_CTYPE, callerLocale.c_str());
    if (status != ENS_OK)
        return MSC_ERROR_ENGINE_UNAVAILABLE;
    espeak_SetSynthCallback(onSamples);
    rate = espeak_ng_GetSampleRate();
    // A rate of zero or less counts as a failed load.
    loaded = rate > 0;
    return loaded ? MSC_OK : MSC_ERROR_ENGINE_UNAVAILABLE;
}

int sampleRate()
{
    return rate;
}

int speak(const SpeechSegment& segment, const Prosody& prosody, const SampleSink& sink, const WordSink* words)
{
    if (!apply(segment, prosody))
        return MSC_ERROR_SYNTHESIS_FAILED;
    // Pointers to the caller's objects are safe to keep only because synthesis is synchronous;
    // both are cleared before returning.
    currentSink = &sink;
    currentWords = words;
    sinkStopped = false;
    const unsigned flags = espeakCHARS_UTF8 | (segment.ssml ? espeakSSML : 0u);
    const espeak_ERROR result =
        espeak_Synth(segment.text.c_str(), segment.text.size() + 1, 0, POS_CHARACTER, 0, flags, nullptr, nullptr);
    currentSink = nullptr;
    currentWords = nullptr;
    // A stop asked for by the sink is not a failure of the back end.
    return result == EE_OK || sinkStopped ? MSC_OK : MSC_ERROR_SYNTHESIS_FAILED;
}

std::string phonemes(const SpeechSegment& segment, const Prosody& prosody)
{
    if (!apply(segment, prosody))
        return {};
    std::string out;
    const void* text = segment.text.c_str();
    // espeak_TextToPhonemes advances text one clause at a time and sets it to null at the end; the
    // clauses are joined with single spaces.
    while (text) {
        const char* piece = espeak_TextToPhonemes(&text, espeakCHARS_UTF8, 0);
        if (piece && *piece) {
            if (!out.empty())
                out += ' ';
            out += piece;
        }
    }
    return out;
}

} // namespace msc::espeak
