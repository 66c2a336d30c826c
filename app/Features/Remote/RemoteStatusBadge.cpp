/*
 * Keeps one tool button in step with the server: both server signals lead to refresh(), which
 * reads the status and the count afresh, hides the button while the server is not running, and
 * rebuilds its looks when the count differs from the one last shown. A click runs the callback
 * handed in, if there is one.
 */
#include "Features/Remote/RemoteStatusBadge.h"

#include "Foundation/Tr.h"
#include "Remote/RemoteServer.h"
#include "UI/SystemSymbol.h"
#include "UI/Theme.h"

#include <QFontMetrics>

namespace vorlane {

RemoteStatusBadge::RemoteStatusBadge(RemoteServer& server, std::function<void()> openWindow, QWidget* parent)
    : QToolButton(parent), m_server(server), m_openWindow(std::move(openWindow))
{
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setFocusPolicy(Qt::NoFocus);
    // Digits of one width, so that the bar does not shift as tablets come and go.
    setFont(Theme::monospacedFont(Theme::TextStyle::Body));
    connect(this, &QToolButton::clicked, this, [this] {
        if (m_openWindow) {
            m_openWindow();
        }
    });
    connect(&m_server, &RemoteServer::statusChanged, this, [this] { refresh(); });
    connect(&m_server, &RemoteServer::connectedCountChanged, this, [this] { refresh(); });
    refresh();
}

const QColor& RemoteStatusBadge::color() const
{
    return m_server.connectedCount() < 1 ? Theme::textSecondary() : Theme::live();
}

void RemoteStatusBadge::refresh()
{
    if (!m_server.status().running()) {
        setVisible(false);
        return;
    }
    const int count = m_server.connectedCount();
    // The shown count starts at -1, so a first count of 0 still fills in the text, the colours and
    // the icon.
    if (count != m_shownCount) {
        m_shownCount = count;
        setText(vtr("%1").arg(count));
        setToolTip(vtr("Fernsteuerung an – %1 Gerät(e) verbunden").arg(count));
        QPalette palette = this->palette();
        palette.setColor(QPalette::ButtonText, color());
        palette.setColor(QPalette::WindowText, color());
        setPalette(palette);
        const int size = QFontMetrics(font()).height();
        // The symbol is painted into a pixmap in the current colour and would not follow the
        // palette, so it is made anew along with it.
        setIcon(QIcon(QPixmap::fromImage(systemSymbolImage(u"antenna.radiowaves.left.and.right", size, color()))));
    }
    setVisible(true);
}

} // namespace vorlane
