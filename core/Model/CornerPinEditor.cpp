/*
 * Keeps an edited pin beside the one it started from and stores a moved corner only once the
 * complete candidate pin has passed CornerPin's checks. A nudge turns device pixels into unit
 * coordinates and then goes through move, so clamping, selection and refusal are decided in one
 * place. Reset and adopt swap the whole pin and leave the selection alone.
 */
#include "Model/CornerPinEditor.h"

#include "Foundation/Clamped.h"
#include "Model/Geometry.h"

namespace vorlane {

namespace {

bool isCornerIndex(int corner)
{
    return corner >= 0 && corner < CornerPinEditor::cornerCount;
}

} // namespace

// The starting pin is not checked: an unusable one stays until a move makes it valid, or reset or
// adopt replaces it.
CornerPinEditor::CornerPinEditor(const CornerPin& pin, PixelSize deviceSize)
    : m_original(pin)
    , m_deviceSize{std::max<qint64>(deviceSize.width, 1), std::max<qint64>(deviceSize.height, 1)}
    , m_pin(pin)
{
}

void CornerPinEditor::select(int corner)
{
    if (isCornerIndex(corner)) {
        m_selectedCorner = corner;
    }
}

void CornerPinEditor::selectNext(bool backwards)
{
    // Adding 3 steps back without a negative remainder: backwards from 0 gives 3 % 4 = 3, forwards
    // from 3 gives 4 % 4 = 0.
    m_selectedCorner = (m_selectedCorner + (backwards ? 3 : 1)) % cornerCount;
}

bool CornerPinEditor::move(int corner, RelativePoint to)
{
    if (!isCornerIndex(corner)) {
        return false;
    }
    m_selectedCorner = corner;
    CornerPin candidate = m_pin;
    candidate.setCorner(corner, RelativePoint{clampedTo(to.x, 0.0, 1.0), clampedTo(to.y, 0.0, 1.0)});
    // A corner pushed against the edge is clamped back to where it was and ends here as no change.
    if (!candidate.isValid() || candidate == m_pin) {
        return false;
    }
    m_pin = candidate;
    return true;
}

bool CornerPinEditor::nudge(int dx, int dy)
{
    const RelativePoint current = m_pin.corner(m_selectedCorner);
    const double x = current.x + static_cast<double>(dx) / static_cast<double>(m_deviceSize.width);
    const double y = current.y + static_cast<double>(dy) / static_cast<double>(m_deviceSize.height);
    return move(m_selectedCorner, RelativePoint{x, y});
}

void CornerPinEditor::reset()
{
    m_pin = CornerPin::identity;
}

void CornerPinEditor::adopt(const CornerPin& pin)
{
    if (pin.isValid()) {
        m_pin = pin;
    }
}

std::pair<qint64, qint64> CornerPinEditor::selectedCornerInPixels() const
{
    const RelativePoint corner = m_pin.corner(m_selectedCorner);
    return {roundedPixels(corner.x * static_cast<double>(m_deviceSize.width)),
        roundedPixels(corner.y * static_cast<double>(m_deviceSize.height))};
}

} // namespace vorlane
