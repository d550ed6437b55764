#include "platform/AudioOutput.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QElapsedTimer>
#include <QMediaDevices>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>

namespace {

// The server's buffer for each sound. Short enough that a stop is heard at once and the sound
// server's latency stays low; long enough to ride out a busy moment of the audio thread.
constexpr int kBufferMs = 400;
// What the sound server may still hold once it reports a sound played; a sink is not released
// before this has passed, or the server drops the end of the sound.
constexpr int kTailMs = kBufferMs + 300;
constexpr int kGiveUpMs = 30000;
// How often the played time is taken from the sink: often enough for a display to follow the speech.
constexpr int kPollMs = 10;

QAudioFormat::SampleFormat qtSampleFormat(PcmSound::Sample sample)
{
    switch (sample) {
    case PcmSound::Sample::UInt8:
        return QAudioFormat::UInt8;
    case PcmSound::Sample::Int16:
        return QAudioFormat::Int16;
    case PcmSound::Sample::Int32:
        return QAudioFormat::Int32;
    case PcmSound::Sample::Float:
        return QAudioFormat::Float;
    }
    return QAudioFormat::Int16;
}

} // namespace

struct AudioOutput::Shared {
    QThread* thread = nullptr;
    Worker* worker = nullptr;

    // A channel's sound as the caller sees it: there from play() until it ends or is stopped.
    // Each play() makes a new sound, so that what the audio thread reports of an older one is
    // not taken for the new one.
    struct Sound {
        std::uint64_t number = 0;
        Progress progress;
    };

    mutable std::mutex mutex;
    mutable std::condition_variable settled;
    std::uint64_t posted = 0;
    std::uint64_t done = 0;
    std::uint64_t lastSound = 0;
    std::map<std::string, Sound> sounds;
    std::atomic<bool> deviceFound{true}; // until a look finds none

    // The audio thread's news of a sound: gone (ended, failed) or played this far.
    void soundGone(const std::string& channel, std::uint64_t number)
    {
        std::lock_guard lock(mutex);
        const auto found = sounds.find(channel);
        if (found != sounds.end() && found->second.number == number)
            sounds.erase(found);
    }
    void soundPlayed(const std::string& channel, std::uint64_t number, std::chrono::microseconds played)
    {
        std::lock_guard lock(mutex);
        const auto found = sounds.find(channel);
        if (found != sounds.end() && found->second.number == number)
            found->second.progress.played = played;
    }
};

// Lives on the audio thread and owns every sink.
class AudioOutput::Worker : public QObject {
public:
    explicit Worker(Shared& shared) : shared_(shared) {}

    // Takes a look at the output device, for available().
    void probe() { shared_.deviceFound = !QMediaDevices::defaultAudioOutput().isNull(); }

    void start(const std::string& channel, std::uint64_t number, PcmSound sound)
    {
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        shared_.deviceFound = !device.isNull();
        if (device.isNull())
            return shared_.soundGone(channel, number);
        QAudioFormat format;
        format.setSampleRate(sound.sampleRate);
        format.setChannelCount(sound.channels);
        format.setSampleFormat(qtSampleFormat(sound.sample));

        const std::int64_t durationMs = std::min<std::int64_t>(sound.durationMs(), 24 * 3600 * 1000);
        auto* sink = new QAudioSink(device, format, this);
        sink->setBufferSize(format.bytesForDuration(kBufferMs * 1000));
        auto* buffer = new QBuffer(sink);
        buffer->setData(QByteArray(sound.data.data(), qsizetype(sound.data.size())));
        sound.data.clear();
        buffer->open(QIODevice::ReadOnly);
        sink->start(buffer);
        if (sink->state() == QAudio::StoppedState || sink->error() == QAudio::OpenError
            || sink->error() == QAudio::FatalError) {
            shared_.deviceFound = false;
            sink->deleteLater();
            return shared_.soundGone(channel, number);
        }
        auto timing = std::make_shared<Timing>();
        timing->sinceStart.start();
        voices_[channel] = {sink, number, timing};

        connect(sink, &QAudioSink::stateChanged, this, [this, channel, sink](QAudio::State state) {
            if (state == QAudio::StoppedState && sink->error() != QAudio::NoError)
                release(channel, sink);
        });
        // Released once the server reports the whole sound played, and its own latency has
        // passed too; a server that never gets there is given up on well after the end.
        auto* done = new QTimer(sink);
        connect(done, &QTimer::timeout, this, [this, channel, number, sink, buffer, timing, durationMs] {
            const qint64 processed = sink->processedUSecs();
            shared_.soundPlayed(channel, number, std::chrono::microseconds(processed));
            if (timing->pausedSince.isValid())
                return;
            const bool played = buffer->atEnd() && processed >= durationMs * 1000;
            if (played && !timing->sincePlayed.isValid())
                timing->sincePlayed.start();
            if ((played && timing->sincePlayed.elapsed() >= kTailMs)
                || timing->sinceStart.elapsed() - timing->pausedMs > durationMs + kGiveUpMs)
                release(channel, sink);
        });
        done->start(kPollMs);
    }

    void stop(const std::string& channel)
    {
        const auto found = voices_.find(channel);
        if (found != voices_.end())
            release(channel, found->second.sink);
    }

    void pause(const std::string& channel, bool hold)
    {
        const auto found = voices_.find(channel);
        if (found == voices_.end())
            return;
        Voice& voice = found->second;
        if (hold && !voice.timing->pausedSince.isValid()) {
            voice.sink->suspend();
            voice.timing->pausedSince.start();
        } else if (!hold && voice.timing->pausedSince.isValid()) {
            voice.timing->pausedMs += voice.timing->pausedSince.elapsed();
            voice.timing->pausedSince.invalidate();
            voice.sink->resume();
        }
    }

    void stopAll()
    {
        while (!voices_.empty())
            stop(voices_.begin()->first);
    }

private:
    // The channel by value: callers may pass the key of the entry this erases.
    void release(const std::string channel, QAudioSink* sink)
    {
        const auto found = voices_.find(channel);
        if (found == voices_.end() || found->second.sink != sink)
            return;
        const std::uint64_t number = found->second.number;
        voices_.erase(found);
        shared_.soundGone(channel, number);
        sink->disconnect(this);
        sink->stop();
        // Not deleted here: the sink's destructor runs the event loop, which must not happen
        // inside a command.
        sink->deleteLater();
    }

    // A held sound's time does not count towards giving up on it.
    struct Timing {
        QElapsedTimer sinceStart;
        QElapsedTimer sincePlayed;
        QElapsedTimer pausedSince; // valid while held
        qint64 pausedMs = 0;       // held before
    };
    struct Voice {
        QAudioSink* sink;
        std::uint64_t number;
        std::shared_ptr<Timing> timing;
    };

    Shared& shared_;
    std::map<std::string, Voice> voices_;
};

AudioOutput::AudioOutput() : shared_(std::make_shared<Shared>())
{
    shared_->thread = new QThread;
    shared_->thread->setObjectName(QStringLiteral("audio output"));
    shared_->worker = new Worker(*shared_);
    shared_->worker->moveToThread(shared_->thread);
    shared_->thread->start();
    // Looked at once now, long before the first sound: the answer is known when a result is reported.
    Worker* worker = shared_->worker;
    QMetaObject::invokeMethod(
        worker, [worker] { worker->probe(); }, Qt::QueuedConnection);
}

AudioOutput::~AudioOutput()
{
    Shared* shared = shared_.get();
    QMetaObject::invokeMethod(
        shared->worker,
        [shared] {
            // The stopped sinks are deleted by the thread as it finishes.
            shared->worker->stopAll();
            QThread::currentThread()->quit();
        },
        Qt::QueuedConnection);
    if (shared->thread->wait(3000)) {
        delete shared->worker;
        delete shared->thread;
        return;
    }
    // A sound server that never answers holds the thread: leave it and its state behind
    // rather than hang the exit.
    new std::shared_ptr<Shared>(shared_);
}

void AudioOutput::play(const std::string& channel, SoundSource source)
{
    std::uint64_t number = 0;
    {
        std::lock_guard lock(shared_->mutex);
        ++shared_->posted;
        number = ++shared_->lastSound;
        shared_->sounds[channel] = {number, {}};
    }
    std::shared_ptr<Shared> shared = shared_;
    QMetaObject::invokeMethod(
        shared->worker,
        [shared, channel, number, source = std::move(source)] {
            shared->worker->stop(channel);
            std::optional<PcmSound> sound = source ? source() : std::nullopt;
            if (sound && !sound->data.empty() && sound->bytesPerFrame() > 0)
                shared->worker->start(channel, number, std::move(*sound));
            else
                shared->soundGone(channel, number);
            std::lock_guard lock(shared->mutex);
            ++shared->done;
            shared->settled.notify_all();
        },
        Qt::QueuedConnection);
}

void AudioOutput::stop(const std::string& channel)
{
    {
        std::lock_guard lock(shared_->mutex);
        ++shared_->posted;
        shared_->sounds.erase(channel);
    }
    std::shared_ptr<Shared> shared = shared_;
    QMetaObject::invokeMethod(
        shared->worker,
        [shared, channel] {
            shared->worker->stop(channel);
            std::lock_guard lock(shared->mutex);
            ++shared->done;
            shared->settled.notify_all();
        },
        Qt::QueuedConnection);
}

void AudioOutput::pause(const std::string& channel)
{
    hold(channel, true);
}

void AudioOutput::resume(const std::string& channel)
{
    hold(channel, false);
}

void AudioOutput::hold(const std::string& channel, bool paused)
{
    {
        std::lock_guard lock(shared_->mutex);
        const auto found = shared_->sounds.find(channel);
        if (found == shared_->sounds.end())
            return;
        found->second.progress.paused = paused;
        ++shared_->posted;
    }
    std::shared_ptr<Shared> shared = shared_;
    QMetaObject::invokeMethod(
        shared->worker,
        [shared, channel, paused] {
            shared->worker->pause(channel, paused);
            std::lock_guard lock(shared->mutex);
            ++shared->done;
            shared->settled.notify_all();
        },
        Qt::QueuedConnection);
}

std::optional<AudioOutput::Progress> AudioOutput::progress(const std::string& channel) const
{
    std::lock_guard lock(shared_->mutex);
    const auto found = shared_->sounds.find(channel);
    if (found == shared_->sounds.end())
        return std::nullopt;
    return found->second.progress;
}

bool AudioOutput::playing(const std::string& channel) const
{
    std::lock_guard lock(shared_->mutex);
    return shared_->sounds.count(channel) != 0;
}

bool AudioOutput::available() const
{
    return shared_->deviceFound.load();
}

bool AudioOutput::settle(std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(shared_->mutex);
    const std::uint64_t target = shared_->posted;
    return shared_->settled.wait_for(lock, timeout, [&] { return shared_->done >= target; });
}
