#include "Playback/TaskStepScheduler.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <cmath>
#include <utility>

namespace vorlane {

namespace {

// Shared by the timer's expiry and the handle. The action is taken out when it
// runs or is withdrawn, which makes both happen at most once whatever the
// timer machinery does with an expiry that was already due.
struct PendingStep {
    std::function<void()> action;
    QPointer<QTimer> timer;
};

} // namespace

std::chrono::milliseconds TaskStepScheduler::interval(double seconds) noexcept
{
    if (!(seconds > 0.0)) {
        return std::chrono::milliseconds{0};
    }
    const double milliseconds = std::ceil(seconds * 1000.0);
    if (milliseconds >= static_cast<double>(maximumInterval.count())) {
        return maximumInterval;
    }
    return std::chrono::milliseconds{static_cast<long long>(milliseconds)};
}

Cancellation TaskStepScheduler::schedule(double seconds, std::function<void()> action)
{
    Q_ASSERT(!QCoreApplication::instance() || QThread::currentThread() == QCoreApplication::instance()->thread());

    auto step = std::make_shared<PendingStep>();
    step->action = std::move(action);
    // Parented to the application so that steps still pending at quit are freed.
    auto* timer = new QTimer(QCoreApplication::instance());
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(interval(seconds));
    step->timer = timer;

    QObject::connect(timer, &QTimer::timeout, timer, [step] {
        const std::function<void()> run = std::exchange(step->action, nullptr);
        if (step->timer) {
            step->timer->deleteLater();
        }
        if (run) {
            run();
        }
    });
    timer->start();

    // The handle holds the step weakly: once the timer is gone there is nothing to withdraw.
    return Cancellation([weakStep = std::weak_ptr<PendingStep>(step)] {
        const std::shared_ptr<PendingStep> pending = weakStep.lock();
        if (!pending) {
            return;
        }
        pending->action = nullptr;
        if (QTimer* timer = pending->timer) {
            timer->stop();
            // Later, not now: the cancel may come from inside this very timer's expiry.
            timer->deleteLater();
        }
    });
}

} // namespace vorlane
