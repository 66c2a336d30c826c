#pragma once

#include <QAbstractButton>
#include <QColor>

namespace vorlane {
class CueEngine;

// A button that switches black: the title beside a rectangle symbol, outlined
// in the critical colour while off and filled with it while on. The normal
// form sits in the transport bar; the compact one on an output card.
class BlackButton : public QAbstractButton {
    Q_OBJECT
public:
    // How the button draws in one state.
    struct Look {
        bool isFilled = false; // the shape filled with the critical colour
        QColor label;          // text and symbol
        double strokeWidth = 2.0;
        double opacity = 1.0;
        QString symbol;
        int horizontalPadding = 12;
        int verticalPadding = 0;
        friend bool operator==(const Look&, const Look&) = default;
    };
    static Look look(bool isActive, bool isCompact, bool isPressed);

    BlackButton(const QString& title, bool isCompact, QWidget* parent = nullptr);

    bool isActive() const { return m_isActive; }
    void setActive(bool isActive);
    bool isCompact() const { return m_isCompact; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    QFont labelFont() const;

    bool m_isCompact;
    bool m_isActive = false;
};

// "Black alle": active while the engine shows black on all outputs, however
// black was switched; a click toggles it.
class BlackAllButton final : public BlackButton {
    Q_OBJECT
public:
    // The engine must outlive the button.
    explicit BlackAllButton(CueEngine& engine, QWidget* parent = nullptr);
};

} // namespace vorlane
