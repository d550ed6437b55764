/*
 * Carries audio pieces from one producer to its consumers under one mutex. Each producer call and
 * cancel wakes every waiter once the lock is released. take waits a bounded time, hands out the
 * front piece, and reports the end only when the deque is empty.
 */
#include "AudioQueue.h"

namespace msc {

void AudioQueue::push(Samples piece, bool last, std::size_t reached)
{
    {
        std::lock_guard lock(mutex_);
        pieces_.push_back({std::move(piece), reached});
        finished_ = finished_ || last;
    }
    ready_.notify_all();
}

void AudioQueue::finish()
{
    {
        std::lock_guard lock(mutex_);
        finished_ = true;
    }
    ready_.notify_all();
}

void AudioQueue::fail(int error)
{
    {
        std::lock_guard lock(mutex_);
        error_ = error;
        finished_ = true;
    }
    ready_.notify_all();
}

bool AudioQueue::cancelled() const
{
    std::lock_guard lock(mutex_);
    return cancelled_;
}

void AudioQueue::cancel()
{
    {
        std::lock_guard lock(mutex_);
        cancelled_ = true;
        // Dropping queued pieces here means the next take sees an empty, cancelled queue and
        // reports last at once.
        pieces_.clear();
    }
    ready_.notify_all();
}

AudioQueue::Taken AudioQueue::take(Samples& out, std::chrono::milliseconds wait)
{
    std::unique_lock lock(mutex_);
    // On timeout with the predicate still false, Taken comes back with nothing set, meaning poll
    // again.
    ready_.wait_for(lock, wait, [&] { return !pieces_.empty() || finished_ || cancelled_; });
    Taken taken;
    if (!pieces_.empty()) {
        out = std::move(pieces_.front().samples);
        taken.reached = pieces_.front().reached;
        pieces_.pop_front();
        taken.piece = true;
    }
    if (pieces_.empty() && (finished_ || cancelled_)) {
        // Pieces made before a failure are handed out first; the failure comes after them.
        if (!taken.piece) {
            taken.last = true;
            taken.error = error_;
        } else {
            // With an error recorded, this final piece is not marked last, so the next take
            // returns the error with last set.
            taken.last = error_ == 0;
        }
    }
    return taken;
}

} // namespace msc
