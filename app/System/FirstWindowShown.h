#pragma once

#include <QObject>

#include <functional>

namespace vorlane {

// Runs work once, on the event loop's turn after the first window of the
// application was put on screen (its first expose), so that what the first
// window does not need stays out of its way. A program that ends before that
// turn never runs it.
//
// Main thread only. The work is dropped when this object goes first.
class FirstWindowShown final : public QObject {
    Q_OBJECT
public:
    FirstWindowShown(std::function<void()> work, QObject* parent = nullptr);
    ~FirstWindowShown() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> m_work;
};

} // namespace vorlane
