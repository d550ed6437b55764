/*
 * Runs one detached background thread for the whole process. The thread takes queued address
 * ranges in order and asks the kernel to commit their pages for writing. It skips any range whose
 * shared flag was cleared before its turn. request queues a range under the mutex and wakes the
 * thread. When the thread could not be created, running stays false and every request is refused.
 */
#include "net/PagePrefaulter.h"

#include <sys/mman.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

constexpr int populateWrite = 23; // MADV_POPULATE_WRITE, Linux 5.14; older kernels refuse it

struct Range {
    PagePrefaulter::Wanted wanted;
    void* start;
    size_t length;
};

} // namespace

struct PagePrefaulter::State {
    std::mutex mutex;
    std::condition_variable work;
    std::deque<Range> ranges;
    bool running = false;
};

PagePrefaulter& PagePrefaulter::instance()
{
    // Lives as long as the process, as its thread does: nothing waits for either at exit.
    static PagePrefaulter* const prefaulter = new PagePrefaulter;
    return *prefaulter;
}

PagePrefaulter::PagePrefaulter() : state_(new State)
{
    State* const state = state_;
    try {
        std::thread([state] {
            std::unique_lock lock(state->mutex);
            for (;;) {
                // The predicate is rechecked on each wake, so a notify sent before the thread
                // waits, or a spurious wake, loses no range.
                state->work.wait(lock, [state] { return !state->ranges.empty(); });
                const Range range = std::move(state->ranges.front());
                state->ranges.pop_front();
                // The lock is released around madvise so writers can keep queuing. The madvise
                // result is ignored.
                lock.unlock();
                if (range.wanted->load(std::memory_order_acquire))
                    ::madvise(range.start, range.length, populateWrite);
                lock.lock();
            }
        }).detach();
        state->running = true;
    } catch (const std::system_error&) {
    }
}

bool PagePrefaulter::request(const Wanted& wanted, void* start, size_t length)
{
    if (!state_->running)
        return false;
    {
        std::lock_guard lock(state_->mutex);
        state_->ranges.push_back(Range{wanted, start, length});
    }
    state_->work.notify_one();
    return true;
}
