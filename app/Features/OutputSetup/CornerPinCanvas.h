#pragma once

#include "Model/CornerPinEditor.h"

#include <QSize>
#include <QWidget>

#include <optional>

namespace vorlane {

// The picture of one device with the edited corner pin on it: the quadrilateral
// and four numbered handles. Pressing a handle selects its corner and pulls it
// to the pointer at once; keys move and select (arrows 1 pixel, with Shift
// largeStep pixels, Tab and Shift+Tab to the next and previous corner, 1 to 4
// a corner). A key it knows counts as handled even when the editor refuses the
// move; every other key goes on, so the playback keys keep working.
//
// The handles may stand out over the picture's edges: the widget is larger
// than the picture by handleMargin on every side.
//
// Main thread only.
class CornerPinCanvas final : public QWidget {
    Q_OBJECT
public:
    static constexpr int handleSize = 26;
    static constexpr int handleMargin = handleSize / 2;
    static constexpr int maximumPictureHeight = 360;

    // The picture's size for a device: its aspect ratio fitted into the width
    // and at most maximumPictureHeight high.
    static QSize fittedPictureSize(PixelSize device, int availableWidth);

    // The editor must outlive the canvas.
    CornerPinCanvas(CornerPinEditor& editor, int availableWidth, QWidget* parent = nullptr);

    QSize pictureSize() const { return m_pictureSize; }
    // Where corner 0…3 of the edited pin lies, in widget coordinates.
    QPointF cornerPosition(int corner) const;

Q_SIGNALS:
    // The pin or the selection may have changed.
    void edited();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool handleKey(const QKeyEvent& key);
    std::optional<int> handleAt(QPointF position) const;
    void dragTo(int corner, QPointF position);

    CornerPinEditor& m_editor;
    QSize m_pictureSize;
    std::optional<int> m_dragged;
};

} // namespace vorlane
