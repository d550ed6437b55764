#include "net/RequestExchange.h"

#include "net/TransferCancellation.h"

#include <QCoreApplication>

#include <curl/curl.h>

bool RequestExchange::abandoned() const
{
    return abandoned_.load(std::memory_order_relaxed) || (inputs_.cancel && inputs_.cancel->cancelled());
}

bool RequestExchange::publish(HttpResult result)
{
    std::lock_guard lock(mutex_);
    if (taken_)
        return false;
    result_ = std::move(result);
    finished_ = true;
    published_.notify_all();
    return true;
}

void RequestExchange::setWakeup(void* multi)
{
    std::lock_guard lock(mutex_);
    wakeup_ = multi;
}

bool RequestExchange::wait(std::optional<std::chrono::milliseconds> limit, bool pumpEvents)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = limit ? Clock::now() + *limit : Clock::time_point::max();
    const auto done = [this] { return finished_; };
    const bool pumping = pumpEvents && QCoreApplication::instance() != nullptr;
    // The wait goes in slices: events are processed between them when asked, and a cancellation
    // of every transfer, thrown from a signal handler that cannot wake this thread, and the
    // request's own switch are seen within one slice whatever the worker does. The limit holds for the wait as a whole.
    const auto sliceLength = std::chrono::milliseconds(pumping ? 10 : 50);
    std::unique_lock lock(mutex_);
    for (;;) {
        if (finished_)
            return true;
        if (transfersCancelled() || (inputs_.cancel && inputs_.cancel->cancelled()))
            return false;
        if (pumping) {
            lock.unlock();
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            lock.lock();
        }
        const Clock::time_point slice = std::min(deadline, Clock::now() + sliceLength);
        if (published_.wait_until(lock, slice, done))
            return true;
        if (Clock::now() >= deadline)
            return false;
    }
}

std::optional<HttpResult> RequestExchange::take(bool inTime)
{
    std::lock_guard lock(mutex_);
    taken_ = true;
    abandoned_.store(true, std::memory_order_relaxed);
    if (wakeup_ != nullptr)
        curl_multi_wakeup(static_cast<CURLM*>(wakeup_));
    if (inTime && finished_)
        return std::move(result_);
    return std::nullopt;
}
