/*
 * Lends VideoOutput items to Quick items that enter a window and takes them back when they leave.
 * A scene change makes the item borrow: it finds or creates the window's pool and moves a picture
 * under itself. Destruction, a scene change and releaseResources hand it back through giveBack,
 * which announces the lost sink before the pool blanks the picture and shelves it. The reserve
 * item fills the same pool ahead of need.
 */
#include "Rendering/PooledVideoOutput.h"

#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QVideoFrame>

#include <vector>

namespace vorlane {

namespace {
Q_LOGGING_CATEGORY(videoOutputPoolLog, "de.ostravelk.vorlane.VideoOutputPool")
}

// The video pictures of one window not in use, kept on a hidden shelf in
// that window. Lives as a child of the window.
class VideoOutputPool final : public QObject {
public:
    static VideoOutputPool* of(QQuickWindow* window)
    {
        if (!window) {
            return nullptr;
        }
        // The pool class has no Q_OBJECT macro, so the search needs dynamic_cast; qobject_cast
        // could not tell it apart. A new pool becomes a child of the window, where the next call
        // finds it.
        for (QObject* child : window->children()) {
            if (auto* pool = dynamic_cast<VideoOutputPool*>(child)) {
                return pool;
            }
        }
        return new VideoOutputPool(window);
    }

    // A picture not in use, made when there is none; null when none can be made.
    QQuickItem* take(QQmlEngine* engine)
    {
        // Entries are guarded pointers: a picture destroyed while it lay here reads as null and is
        // skipped.
        while (!m_free.empty()) {
            QPointer<QQuickItem> output = m_free.back();
            m_free.pop_back();
            if (output) {
                return output;
            }
        }
        return make(engine);
    }

    void give(QQuickItem* output)
    {
        if (!output || !m_shelf) {
            return;
        }
        // Nothing of what it showed comes back with its next use.
        if (auto* sink = output->property("videoSink").value<QVideoSink*>()) {
            sink->setVideoFrame(QVideoFrame());
        }
        // Under the invisible shelf the picture is not drawn but stays in the same window.
        output->setParentItem(m_shelf);
        m_free.push_back(output);
    }

    void reserve(int count, QQmlEngine* engine)
    {
        // Counts pictures made, lent ones included: with two made and both lent out, a count of 3
        // makes one more.
        while (m_made < count) {
            QQuickItem* output = make(engine);
            // A failed make does not raise m_made, so going on would loop forever.
            if (!output) {
                return;
            }
            m_free.push_back(output);
        }
    }

private:
    explicit VideoOutputPool(QQuickWindow* window) : QObject(window)
    {
        m_shelf = new QQuickItem(window->contentItem());
        m_shelf->setVisible(false);
    }

    QQuickItem* make(QQmlEngine* engine)
    {
        if (!engine || !m_shelf) {
            return nullptr;
        }
        QQmlComponent component(engine);
        component.setData("import QtMultimedia\nVideoOutput {}\n", QUrl());
        auto* output = qobject_cast<QQuickItem*>(component.create());
        if (!output) {
            qCWarning(videoOutputPoolLog) << component.errorString();
            return nullptr;
        }
        // The shelf owns it: it goes with the window.
        output->setParent(m_shelf);
        output->setParentItem(m_shelf);
        ++m_made;
        return output;
    }

    QPointer<QQuickItem> m_shelf;
    std::vector<QPointer<QQuickItem>> m_free;
    int m_made = 0;
};

PooledVideoOutput::PooledVideoOutput(QQuickItem* parent) : QQuickItem(parent) {}

PooledVideoOutput::~PooledVideoOutput()
{
    giveBack();
}

void PooledVideoOutput::setFills(bool fills)
{
    if (fills != m_fills) {
        m_fills = fills;
        applyFill();
        Q_EMIT fillsChanged();
    }
}

QVideoSink* PooledVideoOutput::videoSink() const
{
    return m_output ? m_output->property("videoSink").value<QVideoSink*>() : nullptr;
}

void PooledVideoOutput::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange) {
        // On a direct move between windows, m_pool still names the old window's pool, so the
        // picture returns there before borrow() looks up the new one.
        giveBack();
        if (value.window) {
            borrow();
        }
    }
}

void PooledVideoOutput::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (m_output) {
        m_output->setSize(size());
    }
}

void PooledVideoOutput::releaseResources()
{
    giveBack();
    QQuickItem::releaseResources();
}

void PooledVideoOutput::borrow()
{
    m_pool = VideoOutputPool::of(window());
    // If this yields nothing, the item stays without a picture until its next scene change.
    m_output = m_pool ? m_pool->take(qmlEngine(this)) : nullptr;
    if (!m_output) {
        return;
    }
    // Only the visual parent changes. The shelf stays the QObject owner, so destroying this item
    // does not delete the picture.
    m_output->setParentItem(this);
    m_output->setPosition(QPointF(0, 0));
    m_output->setSize(size());
    // A pooled picture may still carry the fill mode of its last borrower.
    applyFill();
    Q_EMIT videoSinkChanged();
}

void PooledVideoOutput::giveBack()
{
    if (!m_output) {
        return;
    }
    // Cleared before the signal, so handlers that read videoSink() get null and a nested
    // giveBack() returns at once.
    QQuickItem* output = std::exchange(m_output, nullptr);
    // Those attached to its sink let go of it before it goes.
    Q_EMIT videoSinkChanged();
    if (m_pool) {
        m_pool->give(output);
    }
    m_pool = nullptr;
}

void PooledVideoOutput::applyFill()
{
    if (m_output) {
        // VideoOutput.PreserveAspectCrop or VideoOutput.PreserveAspectFit.
        m_output->setProperty("fillMode", int(m_fills ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio));
    }
}

VideoOutputReserve::VideoOutputReserve(QQuickItem* parent) : QQuickItem(parent) {}

void VideoOutputReserve::setCount(int count)
{
    if (count != m_count) {
        m_count = count;
        reserve();
        Q_EMIT countChanged();
    }
}

void VideoOutputReserve::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange && value.window) {
        reserve();
    }
}

void VideoOutputReserve::reserve()
{
    // A count set before the item has a window does nothing here, as of() returns null;
    // itemChange() reserves once the window is there. Lowering the count removes no pictures.
    if (VideoOutputPool* pool = VideoOutputPool::of(window())) {
        pool->reserve(m_count, qmlEngine(this));
    }
}

} // namespace vorlane
