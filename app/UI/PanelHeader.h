#pragma once

#include <QWidget>

class QAction;
class QHBoxLayout;
class QLabel;
class QToolButton;

namespace vorlane {

// The title bar of a panel: its title, the number of its items beside it and
// the panel's buttons at the trailing end.
class PanelHeader final : public QWidget {
    Q_OBJECT
public:
    // `title` is shown as it is given (already translated).
    explicit PanelHeader(const QString& title, QWidget* parent = nullptr);

    QString title() const;
    void setTitle(const QString& title);
    int count() const { return m_count; }
    void setCount(int count);

    // Adds a borderless button that shows only the action's icon (its text
    // becomes the tool tip).
    QToolButton* addActionButton(QAction* action);
    // Adds any other view at the trailing end, after the earlier ones.
    void addTrailingWidget(QWidget* widget);

private:
    QHBoxLayout* m_row;
    QLabel* m_title;
    QLabel* m_countLabel;
    int m_count = 0;
};

} // namespace vorlane
