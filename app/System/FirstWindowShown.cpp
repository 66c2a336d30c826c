/*
 * Watches the events of the whole application until a window is really exposed, then stops
 * watching and queues the work.
 */
#include "System/FirstWindowShown.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QWindow>

namespace vorlane {

FirstWindowShown::FirstWindowShown(std::function<void()> work, QObject* parent)
    : QObject(parent), m_work(std::move(work))
{
    QCoreApplication::instance()->installEventFilter(this);
}

FirstWindowShown::~FirstWindowShown()
{
    if (QCoreApplication* application = QCoreApplication::instance()) {
        application->removeEventFilter(this);
    }
}

bool FirstWindowShown::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Expose || !m_work) {
        return false;
    }
    const auto* window = qobject_cast<QWindow*>(watched);
    // An expose event also comes when a window stops being visible, so the state is asked as well.
    if (!window || !window->isExposed()) {
        return false;
    }
    QCoreApplication::instance()->removeEventFilter(this);
    // After the expose has been handled and the window drawn.
    QMetaObject::invokeMethod(this, [work = std::move(m_work)] { work(); }, Qt::QueuedConnection);
    // A moved-from function need not be empty; the check above relies on null.
    m_work = nullptr;
    return false;
}

} // namespace vorlane
