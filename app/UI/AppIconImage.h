#pragma once

#include <QIcon>
#include <QWidget>

namespace vorlane {

// The application's icon at a given size: a square widget that draws it
// sharply at any size. Decoration only; it takes no part in accessibility.
class AppIconImage final : public QWidget {
    Q_OBJECT
public:
    explicit AppIconImage(int size, QWidget* parent = nullptr);

    // The icon for windows, the task bar and the desktop entry.
    static QIcon icon();
    // The icon drawn into a square image of `size` pixels.
    static QImage image(int size);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace vorlane
