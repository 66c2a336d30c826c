#pragma once

#include <QKeyEvent>
#include <QStringList>
#include <QWidget>

namespace vorlane::test {

// A focusable widget that records the text of the key presses that reach it.
class KeyRecorder final : public QWidget {
public:
    KeyRecorder() { setFocusPolicy(Qt::StrongFocus); }
    QStringList pressed;

protected:
    void keyPressEvent(QKeyEvent* event) override { pressed << event->text(); }
};

} // namespace vorlane::test
