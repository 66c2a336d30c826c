#pragma once

#include <QWidget>

namespace vorlane {

// Stands in a control window for a panel that is not built yet (the media
// library, the timeline, the outputs column): a quiet surface with the
// panel's title, so the window's layout already has its final shape.
class PendingPanel final : public QWidget {
    Q_OBJECT
public:
    explicit PendingPanel(const QString& title, QWidget* parent = nullptr);
    QString title() const { return m_title; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_title;
};

} // namespace vorlane
