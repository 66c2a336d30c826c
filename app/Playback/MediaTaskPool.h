#pragma once

#include <QObject>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <memory>
#include <utility>

namespace vorlane {

// Asked by work on a worker thread, as often as it can afford (after every
// decoded buffer, every 50 ms while it waits): true once the caller withdrew
// the task or the pool is closing. Any thread.
class CancelToken {
public:
    // Never cancelled.
    CancelToken() = default;
    // Cancelled once the flag is set.
    explicit CancelToken(std::shared_ptr<std::atomic<bool>> flag) : m_task(std::move(flag)) {}
    bool isCancelled() const noexcept
    {
        return (m_task && m_task->load(std::memory_order_relaxed))
            || (m_pool && m_pool->load(std::memory_order_relaxed));
    }

private:
    friend class MediaTaskPool;
    friend class MediaTask;
    CancelToken(std::shared_ptr<std::atomic<bool>> task, std::shared_ptr<std::atomic<bool>> pool)
        : m_task(std::move(task)), m_pool(std::move(pool))
    {
    }
    std::shared_ptr<std::atomic<bool>> m_task;
    std::shared_ptr<std::atomic<bool>> m_pool;
};

// The handle of one task. Copies share it; cancel() is idempotent, and after it
// the task's result is never delivered. Dropping every copy does not cancel.
// A default-constructed handle withdraws nothing.
class MediaTask {
public:
    MediaTask() = default;
    void cancel() const
    {
        if (m_flag) {
            m_flag->store(true, std::memory_order_relaxed);
        }
    }
    bool isCancelled() const { return m_flag && m_flag->load(std::memory_order_relaxed); }

private:
    friend class MediaTaskPool;
    explicit MediaTask(std::shared_ptr<std::atomic<bool>> flag) : m_flag(std::move(flag)) {}
    std::shared_ptr<std::atomic<bool>> m_flag;
};

// A few worker threads for platform work that must not hold up the main thread
// (measuring lengths, decoding sound for waveforms). Each task runs its work on
// a worker and hands the result back to the owner's thread with a queued call,
// unless it was cancelled by then. Work must not throw.
//
// Owned by the service that delivers into it; its destruction cancels every
// task and waits for the running ones, so nothing is delivered to an owner
// that is gone.
class MediaTaskPool {
public:
    // owner receives every delivery and must outlive the pool (it owns it).
    explicit MediaTaskPool(QObject& owner, int threads = 4);
    ~MediaTaskPool();
    MediaTaskPool(const MediaTaskPool&) = delete;
    MediaTaskPool& operator=(const MediaTaskPool&) = delete;

    template <class Result>
    MediaTask start(std::function<Result(const CancelToken&)> work, std::function<void(Result)> deliver)
    {
        auto flag = std::make_shared<std::atomic<bool>>(false);
        CancelToken token(flag, m_closing);
        QObject* owner = &m_owner;
        m_threads.start([owner, token, work = std::move(work), deliver = std::move(deliver)] {
            if (token.isCancelled()) {
                return;
            }
            yieldToInteractiveThreads();
            Result result = work(token);
            if (token.isCancelled()) {
                return;
            }
            QMetaObject::invokeMethod(
                owner,
                [token, deliver, result = std::move(result)]() mutable {
                    if (!token.isCancelled()) {
                        deliver(std::move(result));
                    }
                },
                Qt::QueuedConnection);
        });
        return MediaTask(std::move(flag));
    }

    // Blocks until every started task has finished its work (deliveries may
    // still be queued). For tests and benchmarks.
    void waitForIdle() { m_threads.waitForDone(); }

private:
    // Lowers the calling worker's scheduling priority, once per thread: a
    // burst of measurements (a project opening) then waits for the main
    // thread and the sound mixer on a busy machine instead of competing with
    // them. Threads GStreamer starts from the worker inherit it.
    static void yieldToInteractiveThreads();

    QObject& m_owner;
    std::shared_ptr<std::atomic<bool>> m_closing = std::make_shared<std::atomic<bool>>(false);
    QThreadPool m_threads;
};

} // namespace vorlane
