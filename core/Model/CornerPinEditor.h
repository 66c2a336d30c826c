#pragma once

#include "Model/CornerPin.h"
#include "Model/OutputSurface.h"

#include <utility>

namespace vorlane {

// The state of one device's corner pin while the operator edits it: the selected
// corner is moved with the pointer or nudged by device pixels. Moves, nudges and
// adoptions only ever store usable pins; a refused edit returns false and keeps
// the pin.
class CornerPinEditor {
public:
    static constexpr int cornerCount = 4;
    // Pixels per nudge with Shift held; a plain nudge is 1 pixel.
    static constexpr int largeStep = 10;

    // deviceSize is held to at least 1 × 1.
    CornerPinEditor(const CornerPin& pin, PixelSize deviceSize);

    const CornerPin& original() const { return m_original; }
    PixelSize deviceSize() const { return m_deviceSize; }
    const CornerPin& pin() const { return m_pin; }
    int selectedCorner() const { return m_selectedCorner; } // 0…3, in CornerPin::corner order
    bool hasChanges() const { return m_pin != m_original; }

    // Indexes outside 0…3 are ignored.
    void select(int corner);
    void selectNext(bool backwards);
    // Selects the corner (also when the move is then refused) and moves it to
    // the point held to the unit square. False for an index outside 0…3, a move
    // that changes nothing, or one that would make the pin unusable.
    bool move(int corner, RelativePoint to);
    // Moves the selected corner by whole device pixels.
    bool nudge(int dx, int dy);
    // Back to the identity; the original and the selection stay.
    void reset();
    // Takes over another device's pin when it is usable; else nothing changes.
    void adopt(const CornerPin& pin);
    // The selected corner in device pixels, rounded half away from zero.
    std::pair<qint64, qint64> selectedCornerInPixels() const;

    friend bool operator==(const CornerPinEditor&, const CornerPinEditor&) = default;

private:
    CornerPin m_original;
    PixelSize m_deviceSize;
    CornerPin m_pin;
    int m_selectedCorner = 0;
};

} // namespace vorlane
