#pragma once

#include "Features/Trim/TrimTrackLayout.h"

#include <QMargins>
#include <QPointF>
#include <QWidget>

#include <optional>

namespace vorlane {

// The bar of the trim editor: over a background that shows the medium (its
// waveform or filmstrip) it darkens what is cut away, frames the trimmed
// range, shades the fades as triangles with a knob each and shows the play
// head. The operator drags the in and out handles and the fade knobs, and
// presses or drags anywhere else to move the play head.
//
// The track keeps no cue: it is given plain seconds and reports every drag
// position in seconds, on every movement, through its signals. It limits
// nothing: a knob dragged before the in point reports a negative fade, and an
// in point may pass the out point; whoever applies the report holds it to the
// cue's limits, and the track moves when the new values come back. Handles and
// knobs report only once the pointer has moved 10 pixels, so that a press to
// grab one changes nothing; the background reports at once.
class TrimTrack final : public QWidget {
    Q_OBJECT
public:
    // Room around the track for the halves of the handles and knobs that
    // reach past it; the track itself is the rest of the widget.
    static constexpr QMargins overhang{7, 7, 7, 0};
    static constexpr double dragThreshold = 10.0;

    explicit TrimTrack(QWidget* parent = nullptr);

    const TrimTrackValues& values() const { return m_values; }
    void setValues(const TrimTrackValues& values);
    // Moves the play head alone, repainting only where it was and is.
    void setHead(double seconds);

    // The view under the track, clipped to its rounded corners; the track
    // takes it over and deletes the one it had.
    void setBackground(QWidget* background);
    QWidget* background() const { return m_background; }

    // The track's area in the widget.
    QRect trackRect() const;
    TrimTrackLayout trackLayout() const;
    // The help text of the part at a place of the widget; empty for none.
    QString helpAt(const QPoint& position) const;

Q_SIGNALS:
    void inDragged(double seconds);
    void outDragged(double seconds);
    void fadeInDragged(double seconds);  // from the in point
    void fadeOutDragged(double seconds); // before the end
    void headDragged(double seconds);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class Surface;
    struct Drag {
        TrimTrackPart part = TrimTrackPart::background;
        QPointF start;
        bool isMoving = false;
    };

    void paintLayers(QPainter& painter) const;
    void press(const QPointF& position);
    void move(const QPointF& position);
    void release();
    void hover(const QPointF& position);
    void report(TrimTrackPart part, double x);
    QPointF toTrack(const QPointF& position) const;

    TrimTrackValues m_values;
    Surface* m_surface;
    QWidget* m_background = nullptr;
    std::optional<Drag> m_drag;
};

} // namespace vorlane
