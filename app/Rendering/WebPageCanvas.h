#pragma once

#include <QImage>
#include <QQuickItem>

#include <optional>

namespace vorlane {

// What a web page source uses of a view that shows it: the item itself (its
// window and size; the host carries the web view as a child) and its picture
// layer for snapshots and the fallback image.
class WebPageCanvas : public QQuickItem {
    Q_OBJECT
public:
    using QQuickItem::QQuickItem;

    // Shows a snapshot stretched to the bounds; a null image clears the layer.
    virtual void setSnapshot(const QImage& image) = 0;
    // Shows the fallback image fitted by the cue's scaling; none shows black.
    virtual void showFallback(const std::optional<QImage>& image) = 0;
};

} // namespace vorlane
