#pragma once

#include <atomic>
#include <memory>

// One switch that stops every transfer of the process at once, for a program that is ending: a
// request that waits for a slow server must not hold up the close. Once thrown it stays thrown;
// every running and later transfer fails as a time-out does.

// Throws the switch. Safe to call from a signal handler.
void cancelAllTransfers();

bool transfersCancelled();

// A descriptor that becomes readable, and stays so, once the switch is thrown (-1 when none could
// be made); a transfer waiting for its sockets waits on it too, so it wakes at once.
int transferCancellationDescriptor();

// A switch that stops only the transfers its owner handed it to, for a window that closes while
// its request still waits on a slow server. Once thrown it stays thrown; a request carrying it
// fails as a time-out does, and its transfer ends with it. Shared between the owner and the
// requests; thrown from any thread.
class CancelSwitch {
public:
    void cancel() { cancelled_.store(true); }
    bool cancelled() const { return cancelled_.load(std::memory_order_relaxed); }

private:
    std::atomic<bool> cancelled_{false};
};

// The switch that requests made on this thread carry when their caller gives none: for work that is
// cancelled as a whole (a job) while it makes requests deep inside code that knows nothing of it,
// such as a share link's resolver. Set for the life of the scope, on the thread that makes it.
class ThreadCancelScope {
public:
    explicit ThreadCancelScope(std::shared_ptr<const CancelSwitch> cancel);
    ~ThreadCancelScope();
    ThreadCancelScope(const ThreadCancelScope&) = delete;
    ThreadCancelScope& operator=(const ThreadCancelScope&) = delete;

private:
    std::shared_ptr<const CancelSwitch> previous_;
};

// The switch of the innermost scope on this thread; null outside any.
std::shared_ptr<const CancelSwitch> threadCancelSwitch();
