/*
 * Runs speech jobs on one worker thread, in the order they were submitted. submit appends a job
 * under mutex_ and wakes the worker. run takes jobs one at a time and hands each to perform, which
 * speaks every segment through espeak into an AudioPipeline that writes to the job's AudioQueue.
 * It also marks where each word's sound begins in the caller's text. Any exception a job throws
 * fails that job's queue. stop sets stopping_, drops pending jobs and joins the worker.
 */
#include "Synthesizer.h"

#include <clocale>
#include <new>

#include "AudioPipeline.h"
#include "msc.h"

namespace msc {

namespace {

// Where each character of a UTF-8 text starts: the back end counts characters.
std::vector<std::size_t> characterStarts(std::string_view utf8)
{
    std::vector<std::size_t> starts;
    starts.reserve(utf8.size());
    for (std::size_t pos = 0; pos < utf8.size(); ++pos) {
        // Only continuation bytes have the form 10xxxxxx, so every other byte starts a character;
        // "你a" gives starts 0 and 3.
        if ((static_cast<unsigned char>(utf8[pos]) & 0xC0) != 0x80)
            starts.push_back(pos);
    }
    return starts;
}

} // namespace

// worker_ is declared after mutex_, wake_, jobs_ and stopping_, so they exist before run() begins
// on the new thread.
Synthesizer::Synthesizer() : worker_([this] { run(); })
{
}

Synthesizer::~Synthesizer()
{
    stop();
}

bool Synthesizer::submit(SynthesisJob job)
{
    {
        std::lock_guard lock(mutex_);
        if (stopping_)
            return false;
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
    return true;
}

void Synthesizer::stop()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        jobs_.clear();
    }
    wake_.notify_one();
    // A stop() reached from the worker itself must not join its own thread.
    if (worker_.joinable() && worker_.get_id() != std::this_thread::get_id())
        worker_.join();
}

void Synthesizer::run()
{
    // espeak-ng expects a UTF-8 character locale; this thread gets one of its
    // own, so the process-wide locale stays the caller's.
    const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    if (utf8)
        uselocale(utf8);
    for (;;) {
        SynthesisJob job;
        {
            std::unique_lock lock(mutex_);
            // The predicate covers spurious wakeups and a notify sent before the worker started
            // waiting.
            wake_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
            if (stopping_)
                break;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        try {
            perform(job);
        } catch (const std::bad_alloc&) {
            if (job.queue)
                job.queue->fail(MSC_ERROR_OUT_OF_MEMORY);
        } catch (...) {
            if (job.queue)
                job.queue->fail(MSC_ERROR_SYNTHESIS_FAILED);
        }
    }
    if (utf8) {
        uselocale(LC_GLOBAL_LOCALE);
        freelocale(utf8);
    }
}

void Synthesizer::perform(const SynthesisJob& job)
{
    AudioQueue& queue = *job.queue;
    if (queue.cancelled())
        return;
    // Held for the whole job so that no other holder of this mutex uses espeak between its
    // segments.
    std::lock_guard lock(espeak::mutex());
    AudioPipeline pipeline(espeak::sampleRate(), job.sampleRate, job.gain, job.background, queue);
    if (!pipeline.ready())
        return queue.fail(MSC_ERROR_SYNTHESIS_FAILED);
    std::uint64_t fed = 0; // samples of the back end so far
    // Once the queue is cancelled, samples stop reaching the pipeline and the sink returns false.
    const espeak::SampleSink sink = [&](const std::int16_t* samples, std::size_t count) {
        if (queue.cancelled())
            return false;
        pipeline.feed(samples, count);
        fed += count;
        return true;
    };
    for (const SpeechSegment& segment : job.segments) {
        // Word sample positions count from this segment's start, so they are offset by what
        // earlier segments fed.
        const std::uint64_t start = fed;
        const std::vector<std::size_t> characters = characterStarts(segment.text);
        const espeak::WordSink words = [&](std::size_t sample, std::size_t character) {
            // espeak gives a character index; characters turns it into a byte offset, which
            // segment.source maps back to the caller's text. Indexes past the end are skipped.
            if (character < characters.size())
                pipeline.mark(start + sample, segment.source.at(characters[character]));
        };
        const int result = espeak::speak(segment, job.prosody, sink, &words);
        if (result != MSC_OK)
            return queue.fail(result);
        if (queue.cancelled())
            return;
        // A mark at the segment's end maps its last byte offset, text.size(), to the source.
        pipeline.mark(fed, segment.source.at(segment.text.size()));
    }
    pipeline.finish();
}

} // namespace msc
