/*
 * Holds the engine's shared state behind the msc calls: the synthesizer, configuration, lexicons
 * and open sessions, guarded by one engine mutex, plus a mutex in each session for its text and
 * audio. putText plans a text into speech segments and submits a job whose AudioQueue the session
 * keeps. getAudio then takes pieces from that queue and tracks how far into the text they reach.
 * Shared pointers are copied under the engine lock so that planning and waiting run outside it.
 * endSession and fini cancel queues so synthesis can stop.
 */
#include "Engine.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

#include "MandarinReader.h"
#include "SpeechPlan.h"
#include "SsmlFilter.h"
#include "TextCut.h"
#include "TextDecoder.h"
#include "msc.h"

namespace msc {

namespace {

// Percent of the voice's own rate and volume for x-slow..x-fast and x-soft..x-loud.
constexpr std::array<int, 5> kSpeedPercent{55, 75, 100, 130, 170};
constexpr std::array<int, 5> kVolumePercent{30, 60, 100, 125, 150};

// espeak-ng cuts its own peaks flat above a volume of about 100 (less for some
// variants, and SSML may raise it to 230%): it speaks at this volume, and the
// voice's level and the session's volume are a gain behind it, with a limiter.
constexpr int kEspeakVolume = 40;
// Speech peaks some 14 dB above its average: at "medium" the voices sit low
// enough that "x-loud" is seldom limited and the steps stay apart.
constexpr double kHeadroom = 0.8;

// The longest a poll waits for audio that is being made.
constexpr std::chrono::milliseconds kPollWait{20};

espeak::Prosody prosodyFor(const SessionParams& params)
{
    const VoiceProfile& voice = *params.voice;
    const auto speed = static_cast<std::size_t>(params.speed);
    // Rate is the voice's rate scaled by the speed step and clamped to 80..450: a rate of 175 at
    // x-fast gives 297. Volume is always kEspeakVolume.
    return {std::clamp(voice.rate * kSpeedPercent.at(speed) / 100, 80, 450), kEspeakVolume, voice.pitch, voice.range};
}

double gainFor(const SessionParams& params)
{
    const auto volume = static_cast<std::size_t>(params.volume);
    // The gain takes the output from kEspeakVolume up to the wanted level: a voice volume of 100
    // gives 2.0 at medium and 3.0 at x-loud.
    return kHeadroom * params.voice->volume * kVolumePercent.at(volume) / 100.0 / kEspeakVolume;
}

} // namespace

Engine& theEngine()
{
    // Allocated once and never destroyed, so the reference stays valid through program exit.
    static Engine* engine = new Engine;
    return *engine;
}

// An engine that is not initialized is reported before a null argument.
int Engine::readyFor(const char* argument) const
{
    if (!synthesizer_)
        return MSC_ERROR_NOT_INITIALIZED;
    return argument ? MSC_OK : MSC_ERROR_INVALID_PARAMETER;
}

// Needs mutex_ held by the caller; lookUp is the locking form.
std::shared_ptr<Engine::Session> Engine::find(const char* sessionId, int& error)
{
    error = readyFor(sessionId);
    if (error != MSC_OK)
        return nullptr;
    const auto it = sessions_.find(sessionId);
    if (it == sessions_.end()) {
        error = MSC_ERROR_UNKNOWN_SESSION;
        return nullptr;
    }
    error = MSC_OK;
    return it->second;
}

std::shared_ptr<Engine::Session> Engine::lookUp(const char* sessionId, int& error)
{
    std::lock_guard lock(mutex_);
    return find(sessionId, error);
}

int Engine::init(const char* configs)
{
    std::lock_guard lock(mutex_);
    if (synthesizer_)
        return MSC_ERROR_ALREADY_INITIALIZED;
    if (!configs)
        return MSC_ERROR_INVALID_CONFIG;
    const auto config = parseEngineConfig(configs);
    if (!config)
        return MSC_ERROR_INVALID_CONFIG;
    if (const int loaded = espeak::load(); loaded != MSC_OK)
        return loaded;
    synthesizer_ = std::make_shared<Synthesizer>();
    // State is stored only after espeak-ng loaded, so a failed init leaves the engine
    // uninitialized and init may be called again.
    config_ = *config;
    // Without its lexicon the engine still speaks, every character as espeak-ng reads it.
    lexicons_.builtIn = MandarinLexicon::besideLibrary();
    return MSC_OK;
}

const char* Engine::beginSession(const char* params, int& error)
{
    std::lock_guard lock(mutex_);
    error = readyFor(params);
    if (error != MSC_OK)
        return nullptr;
    SessionParams parsed;
    error = parseSessionParams(params, parsed);
    if (error != MSC_OK)
        return nullptr;
    if (sessions_.size() >= MSC_MAX_SESSIONS) {
        error = MSC_ERROR_TOO_MANY_SESSIONS;
        return nullptr;
    }
    auto session = std::make_shared<Session>();
    session->id = "msc-session-" + std::to_string(nextSessionNumber_++);
    session->params = parsed;
    const char* id = session->id.c_str();
    // The returned id points into the Session's own string and stays valid while that session
    // object exists.
    sessions_.emplace(session->id, std::move(session));
    return id;
}

std::shared_ptr<Engine::Session> Engine::sessionForText(const char* sessionId, const char* text, unsigned textLength,
                                                        int& error, Lexicons& lexicons)
{
    std::shared_ptr<Session> session;
    unsigned maxTextSize = 0;
    {
        std::lock_guard lock(mutex_);
        session = find(sessionId, error);
        if (!session)
            return nullptr;
        maxTextSize = config_.maxTextSize;
        // The lexicons are copied under the lock, so a later setUserLexicon does not change a text
        // already being handled.
        lexicons = lexicons_;
    }
    error = MSC_OK;
    // textLength counts bytes of the text as put, checked against the configured maxTextSize
    // outside the lock.
    if (!text || textLength == 0)
        error = MSC_ERROR_INVALID_PARAMETER;
    else if (textLength > maxTextSize)
        error = MSC_ERROR_TEXT_TOO_LONG;
    return error == MSC_OK ? session : nullptr;
}

int Engine::plan(const Session& session, std::string_view text, const Lexicons& lexicons,
                 std::vector<SpeechSegment>& segments)
{
    std::string utf8;
    SourceMap source; // utf8's parts in the text as put
    const int error = decodeText(text, session.params.encoding, utf8, &source);
    if (error != MSC_OK)
        return error;
    if (session.params.ssml) {
        SourceMap filtered;
        utf8 = sanitizeSsml(utf8, &filtered);
        // Composing the maps makes positions in the filtered text lead back to the bytes as put.
        source = filtered.then(source);
    }
    const SessionParams& params = session.params;
    if (lexicons.builtIn) {
        const MandarinReader reader(*lexicons.builtIn, lexicons.user.get());
        segments = planSpeech(*params.voice, utf8, params.ssml, params.numberReading, &reader);
    } else {
        segments = planSpeech(*params.voice, utf8, params.ssml, params.numberReading);
    }
    // Each segment's source now maps straight to byte offsets of the caller's text, which is what
    // pipeline marks report.
    for (SpeechSegment& segment : segments)
        segment.source = segment.source.then(source);
    return MSC_OK;
}

int Engine::putText(const char* sessionId, const char* text, unsigned textLength)
{
    int error = MSC_OK;
    Lexicons lexicons;
    std::shared_ptr<Synthesizer> synthesizer;
    {
        std::lock_guard lock(mutex_);
        synthesizer = synthesizer_;
    }
    const std::shared_ptr<Session> session = sessionForText(sessionId, text, textLength, error, lexicons);
    if (!session)
        return error;

    std::lock_guard sessionLock(session->mutex);
    // A new text is refused until getAudio has seen the last piece of the one before; a session
    // that never had text takes it.
    if (session->queue && !session->collected)
        return MSC_ERROR_SESSION_BUSY;
    std::vector<SpeechSegment> segments;
    error = plan(*session, std::string_view(text, textLength), lexicons, segments);
    if (error != MSC_OK)
        return error;
    const SessionParams& params = session->params;
    auto queue = std::make_shared<AudioQueue>();
    SynthesisJob job{std::move(segments), prosodyFor(params), gainFor(params),
                     params.sampleRate,   params.background,  queue};
    // On failure the session's earlier queue and state are left as they were, and the new queue is
    // dropped.
    if (!synthesizer || !synthesizer->submit(std::move(job)))
        return MSC_ERROR_NOT_INITIALIZED;
    session->queue = std::move(queue);
    session->collected = false;
    session->finalError = MSC_OK;
    session->textLength = textLength;
    // reached starts at 0 and from here on only grows, in getAudio.
    session->reached = 0;
    return MSC_OK;
}

const char* Engine::textReading(const char* sessionId, const char* text, unsigned textLength, int& error)
{
    Lexicons lexicons;
    const std::shared_ptr<Session> session = sessionForText(sessionId, text, textLength, error, lexicons);
    if (!session)
        return nullptr;
    std::lock_guard sessionLock(session->mutex);
    std::vector<SpeechSegment> segments;
    error = plan(*session, std::string_view(text, textLength), lexicons, segments);
    if (error != MSC_OK)
        return nullptr;
    // Kept in the session, so the returned pointer lasts until the next textReading on it. The
    // audio state is not touched.
    session->reading = spokenText(segments);
    return session->reading.c_str();
}

int Engine::textCut(const char* sessionId, const char* text, unsigned textLength, unsigned maxBytes, unsigned& cut)
{
    cut = 0;
    int error = MSC_OK;
    std::shared_ptr<Session> session;
    Lexicons lexicons;
    {
        std::lock_guard lock(mutex_);
        session = find(sessionId, error);
        if (!session)
            return error;
        lexicons = lexicons_;
    }
    // Four bytes hold any character of any encoding the engine reads.
    if (!text || textLength == 0 || maxBytes < 4)
        return MSC_ERROR_INVALID_PARAMETER;
    const SessionParams& params = session->params;
    std::optional<MandarinReader> reader;
    if (lexicons.builtIn)
        reader.emplace(*lexicons.builtIn, lexicons.user.get());
    // The cut is a byte count of the text as put.
    cut = static_cast<unsigned>(msc::textCut(std::string_view(text, textLength), params.encoding, params.ssml, maxBytes,
                                             reader ? &*reader : nullptr));
    return MSC_OK;
}

int Engine::setUserLexicon(const char* path, unsigned& entries, unsigned& skippedLines)
{
    entries = 0;
    skippedLines = 0;
    {
        std::lock_guard lock(mutex_);
        if (const int error = readyFor(path); error != MSC_OK)
            return error;
    }
    std::shared_ptr<const UserLexicon> user;
    // An empty path clears the user lexicon. A missing file, or one with no entries, also leaves
    // none, though the counts are still reported.
    if (*path) {
        UserLexicon::Status status = UserLexicon::Status::Read;
        auto read = std::make_shared<UserLexicon>(UserLexicon::read(path, status));
        if (status != UserLexicon::Status::Read && status != UserLexicon::Status::Missing)
            return MSC_ERROR_LEXICON_UNREADABLE;
        entries = static_cast<unsigned>(read->size());
        skippedLines = static_cast<unsigned>(read->skippedLines());
        if (read->size() > 0)
            user = std::move(read);
    }
    // The file is read without the lock, so the engine may have been finished meanwhile and is
    // checked again.
    std::lock_guard lock(mutex_);
    if (!synthesizer_)
        return MSC_ERROR_NOT_INITIALIZED;
    lexicons_.user = std::move(user);
    return MSC_OK;
}

const void* Engine::getAudio(const char* sessionId, unsigned& audioLength, int& status, int& error)
{
    audioLength = 0;
    // Nothing more will come after a failure; a caller waiting for the end stops here.
    status = MSC_STATUS_DONE;
    const std::shared_ptr<Session> session = lookUp(sessionId, error);
    if (!session)
        return nullptr;
    std::lock_guard sessionLock(session->mutex);
    if (!session->queue) {
        error = MSC_ERROR_NO_TEXT;
        return nullptr;
    }
    // After the last piece, every call returns the final error with no audio and status done.
    if (session->collected) {
        error = session->finalError;
        return nullptr;
    }
    // Waits at most kPollWait while holding the session mutex. handedOut owns the returned
    // samples, which stay valid until the next getAudio on this session.
    const AudioQueue::Taken taken = session->queue->take(session->handedOut, kPollWait);
    error = taken.error;
    if (taken.piece)
        session->reached = std::max(session->reached, std::min(taken.reached, session->textLength));
    if (taken.last) {
        session->collected = true;
        session->finalError = taken.error;
        // Whatever the text ends with (spaces, markup) has been spoken with the last piece.
        if (taken.error == MSC_OK)
            session->reached = session->textLength;
    } else {
        status = MSC_STATUS_MORE;
    }
    // No piece with status more tells the caller to poll again.
    if (!taken.piece)
        return nullptr;
    audioLength = static_cast<unsigned>(session->handedOut.size() * sizeof(std::int16_t));
    return session->handedOut.data();
}

int Engine::audioTextOffset(const char* sessionId, unsigned& offset)
{
    offset = 0;
    int error = MSC_OK;
    const std::shared_ptr<Session> session = lookUp(sessionId, error);
    if (!session)
        return error;
    std::lock_guard sessionLock(session->mutex);
    if (!session->queue)
        return MSC_ERROR_NO_TEXT;
    offset = static_cast<unsigned>(session->reached);
    return MSC_OK;
}

int Engine::endSession(const char* sessionId)
{
    int error = MSC_OK;
    std::shared_ptr<Session> session;
    {
        std::lock_guard lock(mutex_);
        session = find(sessionId, error);
        if (!session)
            return error;
        // Erased first, so other calls at once see an unknown session, while this call's pointer
        // keeps the object alive for the cancel.
        sessions_.erase(session->id);
    }
    std::lock_guard sessionLock(session->mutex);
    if (session->queue)
        session->queue->cancel();
    return MSC_OK;
}

int Engine::fini()
{
    std::unordered_map<std::string, std::shared_ptr<Session>> sessions;
    std::shared_ptr<Synthesizer> synthesizer;
    {
        std::lock_guard lock(mutex_);
        if (!synthesizer_)
            return MSC_ERROR_NOT_INITIALIZED;
        // Swapping under the lock makes the engine look uninitialized to every other call at once.
        // The built-in lexicon is kept and replaced by the next init.
        sessions.swap(sessions_);
        synthesizer.swap(synthesizer_);
        lexicons_.user.reset();
    }
    for (auto& [id, session] : sessions) {
        std::lock_guard sessionLock(session->mutex);
        if (session->queue)
            session->queue->cancel();
    }
    // Called outside every lock, after all queues are cancelled, so the worker finds its current
    // job cancelled.
    synthesizer->stop();
    return MSC_OK;
}

} // namespace msc
