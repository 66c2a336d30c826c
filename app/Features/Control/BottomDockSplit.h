#pragma once

#include <QWidget>

#include <optional>

namespace vorlane {

// An area split into an upper view and a lower view with a thin handle between
// them; dragging the handle changes the lower view's height. The wanted height
// comes from outside (a setting shared by every window) and is shown held to
// the bounds: a stored value outside them is kept as it is until the next
// drag. Without a lower view the upper one fills everything.
class BottomDockSplit final : public QWidget {
    Q_OBJECT
public:
    static constexpr double minimumBottomHeight = 140.0;
    static constexpr double minimumTopHeight = 220.0;
    static constexpr double handleHeight = 6.0;

    // The lower view's height for a wanted height in a split `splitHeight` high.
    static double shownHeight(double wantedHeight, double splitHeight);
    // The height a drag writes: its start height moved by the drag's vertical
    // translation (upwards is negative and makes the lower view taller), held
    // to the bounds within `available` (the split's height less the handle).
    static double draggedHeight(double startHeight, double translation, double available);

    BottomDockSplit(QWidget* top, double bottomHeight, QWidget* parent = nullptr);

    // The lower view, owned by the split from now on; null: none. A view set
    // before is handed back to the caller's care (unparented).
    void setBottom(QWidget* bottom);
    QWidget* bottom() const { return m_bottom; }
    QWidget* top() const { return m_top; }
    QWidget* handle() const { return m_handle; }

    double bottomHeight() const { return m_bottomHeight; }
    // A new wanted height (from the setting); does not report back.
    void setBottomHeight(double height);
    // The lower view's height as shown now.
    double currentBottomHeight() const;
    bool isDragging() const { return m_dragStartHeight.has_value(); }

Q_SIGNALS:
    // A drag of the handle wrote a new wanted height.
    void bottomHeightChanged(double height);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    QWidget* m_top;
    QWidget* m_handle;
    QWidget* m_bottom = nullptr;
    double m_bottomHeight;
    std::optional<double> m_dragStartHeight;
    double m_dragStartY = 0.0;
};

} // namespace vorlane
