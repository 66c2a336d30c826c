#pragma once

#include <QScrollArea>

namespace vorlane {

// Gives its content the whole width it is offered, but never less than the
// content's minimum width: a panel narrower than that scrolls sideways, a wider
// one stretches the content. The content always takes the full height.
class HorizontalOverflow final : public QScrollArea {
    Q_OBJECT
public:
    // Takes ownership of `content`.
    HorizontalOverflow(int minimumWidth, QWidget* content, QWidget* parent = nullptr);

    int minimumContentWidth() const { return m_minimumWidth; }
    void setMinimumContentWidth(int width);

    // True while the content is wider than the offered width.
    bool scrolls() const { return width() < m_minimumWidth; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    void updateScrolling();
    void layoutContent();

    int m_minimumWidth;
};

} // namespace vorlane
