#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QTextDocument>
#include <QTimer>

#include <vector>

namespace vorlane::test {

// What a modal alert showed.
struct SeenAlert {
    QString text;
    // As the alert draws it: a text that looks like markup is drawn as markup.
    QString informativeText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons; // in no particular order
    QString defaultButton;
};

// Answers every modal alert that opens while it lives by clicking the button
// with the next text of `answers` (the last one again when they run out), and
// records what each alert showed. Alerts run their own event loop, so the
// answer comes from a timer.
class AlertAnswers final : public QObject {
public:
    explicit AlertAnswers(QStringList answers) : m_answers(std::move(answers))
    {
        connect(&m_timer, &QTimer::timeout, this, [this] { answer(); });
        m_timer.start(5);
    }

    const std::vector<SeenAlert>& seen() const { return m_seen; }

private:
    void answer()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || box == m_answered) {
            return;
        }
        m_answered = box;
        SeenAlert seen{box->text(), drawn(box->informativeText()), box->icon(), {}, {}};
        for (QAbstractButton* button : box->buttons()) {
            seen.buttons << button->text();
        }
        if (box->defaultButton()) {
            seen.defaultButton = box->defaultButton()->text();
        }
        const QString wanted = m_answers.isEmpty() ? QString()
                                                   : m_answers.at(std::min<qsizetype>(m_seen.size(), m_answers.size() - 1));
        m_seen.push_back(seen);
        for (QAbstractButton* button : box->buttons()) {
            if (button->text() == wanted) {
                button->click();
                return;
            }
        }
        box->reject();
    }

    static QString drawn(const QString& text)
    {
        if (!Qt::mightBeRichText(text)) {
            return text;
        }
        QTextDocument document;
        document.setHtml(text);
        return document.toPlainText();
    }

    QStringList m_answers;
    std::vector<SeenAlert> m_seen;
    QPointer<QMessageBox> m_answered;
    QTimer m_timer;
};

} // namespace vorlane::test
