#pragma once

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QStringList>

class QWidget;

namespace vorlane {

// The one alert for files an import could not take over: "Nicht alle Dateien
// wurden übernommen", one line per file. It is shown, as a sheet of `window`,
// while its list of messages is not empty; messages added while it is open
// join it; closing it in any way empties the list.
class ImportErrorAlert final : public QObject {
    Q_OBJECT
public:
    explicit ImportErrorAlert(QWidget* window);
    ~ImportErrorAlert() override;

    const QStringList& messages() const { return m_messages; }
    // Adds the messages (nothing for an empty list) and shows them.
    void append(const QStringList& messages);
    // Replaces the list; an empty list closes the alert.
    void setMessages(const QStringList& messages);

    // The alert while it is shown.
    QMessageBox* box() const { return m_box; }

Q_SIGNALS:
    void messagesChanged(const QStringList& messages);

private:
    void present();

    QPointer<QWidget> m_window;
    QStringList m_messages;
    QPointer<QMessageBox> m_box;
};

} // namespace vorlane
