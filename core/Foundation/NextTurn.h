#pragma once

#include <QMetaObject>
#include <QObject>

#include <functional>
#include <utility>

namespace vorlane {

// Runs an action once in the next turn of the event loop, however often it is
// asked for before then, so that a burst of changes is applied once. Running
// the work directly in between and calling done() cancels the queued run. The
// run is dropped with the context object; keep this as a member of it.
class NextTurn {
public:
    NextTurn(QObject* context, std::function<void()> action) : m_context(context), m_action(std::move(action)) {}
    NextTurn(const NextTurn&) = delete;
    NextTurn& operator=(const NextTurn&) = delete;

    void request()
    {
        if (m_isPending) {
            return;
        }
        m_isPending = true;
        QMetaObject::invokeMethod(
            m_context,
            [this] {
                if (m_isPending) {
                    m_isPending = false;
                    m_action();
                }
            },
            Qt::QueuedConnection);
    }

    void done() { m_isPending = false; }
    bool isPending() const { return m_isPending; }

private:
    QObject* m_context;
    std::function<void()> m_action;
    bool m_isPending = false;
};

} // namespace vorlane
