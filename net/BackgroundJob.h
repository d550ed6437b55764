#pragma once

#include "net/TransferCancellation.h"

#include <QObject>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

// Work that a window starts off its own thread, in one shape for every such work: start() runs it on
// a thread of its own; progress (processed and total amounts, and a rate) reaches the window's thread
// as progressed(); cancel() from the window's thread stops it at any time; finished() comes once,
// on the window's thread, when the work has returned and was not cancelled. The work hands its result
// over through what it captured: it is the window's to read once finished() has come. The window
// keeps its own state and only shows what the job reports.
class BackgroundJob : public QObject {
    Q_OBJECT
public:
    // What the work sees of its job, on the job's thread.
    class Context {
    public:
        bool cancelled() const;
        // Reports progress; reports that come faster than the window takes them are merged into the latest.
        void setProgress(std::uint64_t processed, std::uint64_t total, std::uint64_t perSecond = 0);
        // Runs task on the window's thread and waits until it has run: for what only the window may do
        // (ask the user). False, and the task never runs, when the job is cancelled before it starts.
        bool runOnWindowThread(std::function<void()> task);
        // What cancel() calls to wake the work from a wait of its own (a download's transfer); an empty
        // function takes it away again, and once that returns it is not running and will not run.
        // Runs at once when the job is cancelled already. It must not wait for the window's thread.
        void onCancel(std::function<void()> wake);

    private:
        friend class BackgroundJob;
        explicit Context(BackgroundJob& job) : job_(job) {}
        BackgroundJob& job_;
    };
    using Work = std::function<void(Context&)>;

    explicit BackgroundJob(Work work, QObject* parent = nullptr);
    // Cancels the work and waits for it.
    ~BackgroundJob() override;

    void start();
    // The work is told and its requests end (those made through net/ on its thread carry the job's
    // switch); finished() will not come. Waits for nothing: wait() does.
    void cancel();
    // Blocks until the work has returned. Not from inside a task the work runs on the window's thread.
    void wait();
    // Started and neither finished nor cancelled.
    bool running() const;
    bool isCancelled() const;

signals:
    void progressed(quint64 processed, quint64 total, quint64 perSecond);
    void finished();

private:
    void workReturned();
    void deliverProgress();

    Work work_;
    Context context_{*this};
    std::thread thread_;
    std::shared_ptr<CancelSwitch> switch_;
    bool started_ = false;
    bool done_ = false;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::function<void()> wake_;
    std::uint64_t processed_ = 0, total_ = 0, perSecond_ = 0;
    bool progressPosted_ = false;
};

// Work that returns one value, run as a BackgroundJob by an owner that asks again and again (a request
// a press of a button): start() cancels the job before it, whose value is never handed over; the value
// comes to the handler on the owner's thread, and the handler may start again. The work is given the
// job's switch, which its requests carry, so cancel() and the end wait for it only moments.
template <typename Result>
class ResultJob {
public:
    using Work = std::function<Result(const std::shared_ptr<const CancelSwitch>& cancel)>;
    using ResultHandler = std::function<void(Result)>;

    ResultJob() = default;
    ~ResultJob() { cancel(); }
    ResultJob(const ResultJob&) = delete;
    ResultJob& operator=(const ResultJob&) = delete;

    void start(Work work, ResultHandler onResult)
    {
        cancel();
        auto value = std::make_shared<std::optional<Result>>();
        auto* job = new BackgroundJob(
            [value, work = std::move(work)](BackgroundJob::Context&) { value->emplace(work(threadCancelSwitch())); },
            &jobs_);
        QObject::connect(job, &BackgroundJob::finished, &jobs_, [this, job, value, onResult = std::move(onResult)] {
            // Deleted later: this runs inside the job's own signal.
            job_ = nullptr;
            job->deleteLater();
            onResult(std::move(**value));
        });
        job_ = job;
        job->start();
    }

    // Withdraws the work and waits for it; its value, even one already on its way, is dropped.
    void cancel()
    {
        if (job_ == nullptr)
            return;
        job_->cancel();
        job_->wait();
        job_->deleteLater();
        job_ = nullptr;
    }

    // Blocks until the work has returned; its value is still handed over by the owner's event loop.
    // For what must not run beside it (a request that needs the cookies the work is fetching).
    void wait()
    {
        if (job_ != nullptr)
            job_->wait();
    }

    // From start() until the value has been handed over or the job cancelled.
    bool running() const { return job_ != nullptr; }

private:
    QObject jobs_; // parent of every job still to be deleted; they go with it
    BackgroundJob* job_ = nullptr;
};
