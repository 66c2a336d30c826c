#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QVideoSink>
#include <QtQmlIntegration>

namespace vorlane {
class VideoOutputPool;

// A video picture (Qt Multimedia's VideoOutput) borrowed from its window's
// pool while the item is in that window, and given back when it leaves.
// Making a VideoOutput part of a window costs its sink a GL context of its
// own, which blocks the main thread for a long moment (over 100 ms with
// software GL); a start that built a fresh one every time froze the picture
// playing meanwhile. A borrowed one only changes its parent inside the same
// window, which costs nothing. The pool makes a new one only when all of
// its are in use.
//
// Main thread only.
class PooledVideoOutput : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool fills READ fills WRITE setFills NOTIFY fillsChanged)
    Q_PROPERTY(QVideoSink* videoSink READ videoSink NOTIFY videoSinkChanged)
public:
    explicit PooledVideoOutput(QQuickItem* parent = nullptr);
    ~PooledVideoOutput() override;

    bool fills() const { return m_fills; }
    void setFills(bool fills);
    // The sink of the borrowed picture; null while the item has no window.
    QVideoSink* videoSink() const;

Q_SIGNALS:
    void fillsChanged();
    void videoSinkChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    // Called as the item leaves its window, before its children do: the
    // borrowed picture goes back while it is still part of the window.
    void releaseResources() override;

private:
    void borrow();
    void giveBack();
    void applyFill();

    QPointer<QQuickItem> m_output;
    QPointer<VideoOutputPool> m_pool;
    bool m_fills = false;
};

// Keeps `count` video pictures ready in the pool of its window from the
// moment it is part of the window, so that no start has to make one.
class VideoOutputReserve : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int count READ count WRITE setCount NOTIFY countChanged)
public:
    explicit VideoOutputReserve(QQuickItem* parent = nullptr);

    int count() const { return m_count; }
    void setCount(int count);

Q_SIGNALS:
    void countChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    void reserve();

    int m_count = 0;
};

} // namespace vorlane
