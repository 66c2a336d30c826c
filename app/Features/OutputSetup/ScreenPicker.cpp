/*
 * Builds the lines of the pop-up from the stored assignment and the connected displays, and keeps
 * the combo box in step with them. A signal from the routing or the display service runs refresh,
 * which computes the list through the static entries and puts it into the box. The operator's
 * choice goes the other way: activated calls choose, which writes the routing, and the box follows
 * once the routing announces the change.
 */
#include "Features/OutputSetup/ScreenPicker.h"

#include "Foundation/Tr.h"
#include "System/DisplayService.h"
#include "System/OutputRouting.h"

#include <QSignalBlocker>

namespace vorlane {

ScreenPicker::Entries ScreenPicker::entries(
    const std::optional<OutputAssignment>& assignment, const std::vector<Display>& displays)
{
    Entries result;
    result.entries.push_back(Entry{vtr("Vorschau im Steuerfenster"), std::nullopt});
    for (const Display& display : displays) {
        QString text = display.name;
        if (display.isControlScreen) {
            text += vtr(" (Steuerbildschirm)");
        }
        result.entries.push_back(Entry{text, display.identity()});
    }
    if (!assignment || !assignment->screen) {
        return result;
    }
    const ScreenIdentity& stored = *assignment->screen;
    if (const std::optional<Display> found = match(stored, displays)) {
        // A screen stored under an older name, or found by name alone, selects
        // the display as it is connected now.
        for (size_t i = 0; i < displays.size(); ++i) {
            if (displays[i].id == found->id) {
                // The preview holds index 0, so displays[1] is entry 2.
                result.selected = static_cast<int>(i) + 1;
                break;
            }
        }
        return result;
    }
    // A stored screen that matches no display stays choosable at the end: with two displays it is
    // entry 3, since the preview takes 0.
    result.entries.push_back(Entry{vtr("%1 – getrennt").arg(stored.name), stored});
    result.selected = static_cast<int>(result.entries.size()) - 1;
    return result;
}

ScreenPicker::ScreenPicker(
    const QUuid& segmentID, OutputRouting& routing, const DisplayService& displays, QWidget* parent)
    : QComboBox(parent)
    , m_segmentID(segmentID)
    , m_routing(routing)
    , m_displays(displays)
{
    setAccessibleName(vtr("Bildschirm"));
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    connect(&routing, &OutputRouting::assignmentsChanged, this, [this] { refresh(); });
    connect(&displays, &DisplayService::displaysChanged, this, [this] { refresh(); });
    // Only the operator's choice writes; refilling the list never does.
    connect(this, &QComboBox::activated, this, [this](int index) { choose(index); });
    refresh();
}

std::optional<ScreenIdentity> ScreenPicker::selection() const
{
    const int index = currentIndex();
    if (index < 0 || index >= static_cast<int>(m_entries.size())) {
        return std::nullopt;
    }
    return m_entries[static_cast<size_t>(index)].value;
}

void ScreenPicker::choose(int index)
{
    if (index < 0 || index >= static_cast<int>(m_entries.size())) {
        return;
    }
    // Copied: the write refills the entries.
    const std::optional<ScreenIdentity> value = m_entries[static_cast<size_t>(index)].value;
    m_routing.assign(m_segmentID, value);
}

void ScreenPicker::refresh()
{
    Entries next = entries(m_routing.assignment(m_segmentID), m_displays.displays());
    // clear and setCurrentIndex would otherwise emit currentIndexChanged to outside listeners
    // although the operator chose nothing.
    const QSignalBlocker blocker(this);
    // Equal entries keep the existing items. The index is set in either case, since the assignment
    // can change while the list stays the same.
    if (next.entries != m_entries) {
        m_entries = std::move(next.entries);
        clear();
        for (const Entry& entry : m_entries) {
            addItem(entry.text);
        }
    }
    setCurrentIndex(next.selected);
}

} // namespace vorlane
