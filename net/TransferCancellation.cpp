#include "net/TransferCancellation.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>

namespace {

std::atomic<bool> cancelled{false};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "the switch is thrown from signal handlers");

// Made before main runs, so that a signal handler never has to make it; the read end is never
// drained, which keeps it readable for every later wait.
struct CancellationPipe {
    std::atomic<int> readEnd{-1};
    std::atomic<int> writeEnd{-1};
    CancellationPipe()
    {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0) {
            readEnd = ends[0];
            writeEnd = ends[1];
        }
    }
};
CancellationPipe cancellationPipe;

thread_local std::shared_ptr<const CancelSwitch> scopeSwitch;

} // namespace

void cancelAllTransfers()
{
    cancelled.store(true);
    const int fd = cancellationPipe.writeEnd.load();
    if (fd >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t ignored = ::write(fd, &byte, 1);
    }
}

bool transfersCancelled()
{
    return cancelled.load(std::memory_order_relaxed);
}

int transferCancellationDescriptor()
{
    return cancellationPipe.readEnd.load(std::memory_order_relaxed);
}

ThreadCancelScope::ThreadCancelScope(std::shared_ptr<const CancelSwitch> cancel) : previous_(std::move(scopeSwitch))
{
    scopeSwitch = std::move(cancel);
}

ThreadCancelScope::~ThreadCancelScope()
{
    scopeSwitch = std::move(previous_);
}

std::shared_ptr<const CancelSwitch> threadCancelSwitch()
{
    return scopeSwitch;
}
