#pragma once

#include "net/TransferCancellation.h"

#include <QObject>

#include <functional>
#include <memory>
#include <thread>
#include <utility>

// Background work a window starts, in the job manner: start() runs the work on a worker thread and
// returns at once; the one result is handed to the result handler on the thread the job was made on
// (the GUI thread, whose event loop delivers it); cancel() withdraws the work at once, and no result
// is handed over after it. The work is given a switch that cancel() throws: a request carrying it
// (HttpRequest::cancel) ends within moments, so cancel() and the job's end wait for the worker only
// that long. The handler may start the job again.
template <typename Result>
class BackgroundJob {
public:
    using Work = std::function<Result(const std::shared_ptr<const CancelSwitch>& cancel)>;
    using ResultHandler = std::function<void(Result)>;

    BackgroundJob() = default;
    ~BackgroundJob() { cancel(); }
    BackgroundJob(const BackgroundJob&) = delete;
    BackgroundJob& operator=(const BackgroundJob&) = delete;

    // A job still running is cancelled first.
    void start(Work work, ResultHandler onResult)
    {
        cancel();
        auto cancelSwitch = std::make_shared<CancelSwitch>();
        cancel_ = cancelSwitch;
        const unsigned generation = generation_;
        worker_ = std::thread(
            [this, work = std::move(work), onResult = std::move(onResult), cancelSwitch, generation]() mutable {
                Result result = work(cancelSwitch);
                if (cancelSwitch->cancelled())
                    return;
                // Queued to an object that lives no longer than the job: a call still queued at its end goes with it.
                QMetaObject::invokeMethod(
                    &context_,
                    [this, generation, onResult = std::move(onResult), result = std::move(result)]() mutable {
                        if (generation != generation_)
                            return; // cancelled, or started again, after the result was queued
                        finish();
                        onResult(std::move(result));
                    },
                    Qt::QueuedConnection);
            });
    }

    // Throws the work's switch and waits for the worker; the result, even one already on its way, is dropped.
    void cancel()
    {
        if (cancel_)
            cancel_->cancel();
        finish();
    }

    // From start() until the result has been handed over or the job cancelled.
    bool running() const { return worker_.joinable(); }

private:
    void finish()
    {
        ++generation_;
        if (worker_.joinable())
            worker_.join();
        cancel_.reset();
    }

    QObject context_;
    std::thread worker_;
    std::shared_ptr<CancelSwitch> cancel_;
    unsigned generation_ = 0; // read and written on the job's own thread only
};
