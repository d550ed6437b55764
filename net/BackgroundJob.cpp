/*
 * Runs the job's work on a thread of its own while the job's cancel switch is the thread's switch,
 * and brings progress and the work's return back to the object's own thread as queued calls.
 * mutex_ guards wake_, the progress fields and each runOnWindowThread handover, and changed_ wakes
 * a waiting runOnWindowThread when its task is done or the job is cancelled. cancel() must come
 * before wait(), as the destructor does, so that waits inside the work end and the join can
 * return.
 */
#include "net/BackgroundJob.h"

#include "net/TransferCancellation.h"

#include <QMetaObject>

BackgroundJob::BackgroundJob(Work work, QObject* parent)
    : QObject(parent), work_(std::move(work)), switch_(std::make_shared<CancelSwitch>())
{
}

BackgroundJob::~BackgroundJob()
{
    // Cancelling first wakes the work from onCancel waits and runOnWindowThread waits; joining
    // alone could block for as long as those waits last.
    cancel();
    wait();
}

void BackgroundJob::start()
{
    // A job runs once: a second start() does nothing, even after the work has returned.
    if (started_)
        return;
    started_ = true;
    thread_ = std::thread([this] {
        {
            // The scope ends before the queued call is posted, so requests made while work_ runs
            // carry this job's switch.
            const ThreadCancelScope scope(switch_);
            work_(context_);
        }
        // Queued: the window hears of it on its own thread, and not at all once this object is gone.
        QMetaObject::invokeMethod(
            this, [this] { workReturned(); }, Qt::QueuedConnection);
    });
}

void BackgroundJob::cancel()
{
    {
        // Under the lock: the work cannot take its wake function away (and end what it wakes) meanwhile.
        const std::lock_guard lock(mutex_);
        // A second cancel() returns here, so it neither calls wake_ again nor notifies again.
        if (switch_->cancelled())
            return;
        switch_->cancel();
        if (wake_)
            wake_();
    }
    // Notifying after the lock is released wakes a runOnWindowThread whose task has not started,
    // so it gives up and returns false.
    changed_.notify_all();
}

void BackgroundJob::wait()
{
    if (thread_.joinable())
        thread_.join();
}

bool BackgroundJob::running() const
{
    return started_ && !done_ && !switch_->cancelled();
}

bool BackgroundJob::isCancelled() const
{
    return switch_->cancelled();
}

void BackgroundJob::workReturned()
{
    // The queued call is posted last thing on the thread, so this join waits only for the lambda
    // to return.
    wait();
    if (done_)
        return;
    done_ = true;
    if (!switch_->cancelled()) {
        // Progress still posted is delivered before finished(), so the last report always comes
        // before it.
        deliverProgress();
        emit finished();
    }
}

void BackgroundJob::deliverProgress()
{
    std::uint64_t processed = 0, total = 0, perSecond = 0;
    {
        const std::lock_guard lock(mutex_);
        // No report is pending: an earlier delivery already emitted the latest values.
        if (!progressPosted_)
            return;
        progressPosted_ = false;
        processed = processed_;
        total = total_;
        perSecond = perSecond_;
    }
    if (!switch_->cancelled())
        emit progressed(processed, total, perSecond);
}

bool BackgroundJob::Context::cancelled() const
{
    return job_.switch_->cancelled();
}

void BackgroundJob::Context::setProgress(std::uint64_t processed, std::uint64_t total, std::uint64_t perSecond)
{
    {
        const std::lock_guard lock(job_.mutex_);
        job_.processed_ = processed;
        job_.total_ = total;
        job_.perSecond_ = perSecond;
        // When a delivery is already queued, only the values change. For example, reports of 10,
        // 20 and 30 made before the window runs give a single progressed(30, …).
        if (job_.progressPosted_)
            return;
        job_.progressPosted_ = true;
    }
    QMetaObject::invokeMethod(
        &job_, [job = &job_] { job->deliverProgress(); }, Qt::QueuedConnection);
}

bool BackgroundJob::Context::runOnWindowThread(std::function<void()> task)
{
    // Shared with the queued call, which may come after this function has given up on it.
    struct Handover {
        bool started = false;
        bool done = false;
        bool abandoned = false;
    };
    auto handover = std::make_shared<Handover>();
    BackgroundJob& job = job_;
    QMetaObject::invokeMethod(
        &job,
        [&job, handover, task = std::move(task)] {
            {
                const std::lock_guard lock(job.mutex_);
                if (handover->abandoned)
                    return;
                handover->started = true;
            }
            task();
            {
                const std::lock_guard lock(job.mutex_);
                handover->done = true;
            }
            job.changed_.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(job.mutex_);
    // A task that has begun is waited for: it may use what the work holds.
    job.changed_.wait(lock, [&] { return handover->done || (job.switch_->cancelled() && !handover->started); });
    if (handover->done)
        return true;
    // This is set under the lock, so a queued call that arrives later sees it and skips the task.
    handover->abandoned = true;
    return false;
}

void BackgroundJob::Context::onCancel(std::function<void()> wake)
{
    const std::lock_guard lock(job_.mutex_);
    job_.wake_ = std::move(wake);
    // The wake runs under the lock, just as cancel() runs it, so it cannot overlap with a cancel()
    // in progress.
    if (job_.switch_->cancelled() && job_.wake_)
        job_.wake_();
}
