#include "UI/ImportErrorAlert.h"

#include "Foundation/Tr.h"

#include <QMessageBox>
#include <QTextDocument>

namespace vorlane {

ImportErrorAlert::ImportErrorAlert(QWidget* window) : QObject(window), m_window(window) {}

ImportErrorAlert::~ImportErrorAlert()
{
    if (m_box) {
        m_box->disconnect(this);
        m_box->deleteLater();
    }
}

void ImportErrorAlert::append(const QStringList& messages)
{
    if (!messages.isEmpty()) {
        setMessages(m_messages + messages);
    }
}

void ImportErrorAlert::setMessages(const QStringList& messages)
{
    if (messages == m_messages) {
        return;
    }
    m_messages = messages;
    present();
    Q_EMIT messagesChanged(m_messages);
}

void ImportErrorAlert::present()
{
    if (m_messages.isEmpty()) {
        if (QMessageBox* box = m_box) {
            m_box = nullptr;
            box->disconnect(this);
            box->close();
        }
        return;
    }
    if (!m_box) {
        m_box = new QMessageBox(QMessageBox::Warning, vtr("Nicht alle Dateien wurden übernommen"),
                                vtr("Nicht alle Dateien wurden übernommen"), QMessageBox::NoButton, m_window);
        // A button of our own: the standard one carries an icon in some styles.
        m_box->setDefaultButton(m_box->addButton(vtr("OK"), QMessageBox::AcceptRole));
        m_box->setAttribute(Qt::WA_DeleteOnClose);
        m_box->setWindowModality(Qt::WindowModal);
        m_box->setTextFormat(Qt::PlainText);
        // Closing with OK, Escape or the window's close button all end here.
        connect(m_box, &QMessageBox::finished, this, [this] {
            m_box = nullptr;
            setMessages({});
        });
        m_box->open();
    }
    // File names and error texts are shown as they are, never as markup.
    m_box->setInformativeText(Qt::convertFromPlainText(m_messages.join(QLatin1Char('\n')), Qt::WhiteSpaceNormal));
}

} // namespace vorlane
