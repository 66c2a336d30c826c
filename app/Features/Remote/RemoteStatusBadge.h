#pragma once

#include <QToolButton>

#include <functional>

namespace vorlane {
class RemoteServer;

// The transport bar's sign of the remote control: absent unless the server
// runs; then the number of connected tablets, quiet while none is connected
// and in the live colour from the first one on. A click opens the remote
// window (or brings it to the front).
class RemoteStatusBadge final : public QToolButton {
    Q_OBJECT
public:
    // The server must outlive the badge. A child of the bar: shown alone it
    // would be a window of its own.
    RemoteStatusBadge(RemoteServer& server, std::function<void()> openWindow, QWidget* parent = nullptr);

    // The colour of the number and the symbol.
    const QColor& color() const;

private:
    void refresh();

    RemoteServer& m_server;
    std::function<void()> m_openWindow;
    int m_shownCount = -1;
};

} // namespace vorlane
