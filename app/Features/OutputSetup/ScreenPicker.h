#pragma once

#include "Model/OutputSurface.h"
#include "System/Display.h"
#include "System/OutputRouting.h"

#include <QComboBox>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

namespace vorlane {
class DisplayService;
class OutputRouting;

// The pop-up with which the operator puts one surface segment on a screen of
// this machine or in the control window's preview. It keeps nothing of its
// own: it lists what the routing and the display service hold, redraws when
// either changes, and writes the routing only when the operator chooses.
//
// Main thread only.
class ScreenPicker final : public QComboBox {
    Q_OBJECT
public:
    // One line of the pop-up; none as value stands for the preview.
    struct Entry {
        QString text;
        std::optional<ScreenIdentity> value;
        friend bool operator==(const Entry&, const Entry&) = default;
    };
    struct Entries {
        std::vector<Entry> entries;
        int selected = 0;
    };

    // The preview, every connected display, and the segment's stored screen
    // when it is not connected, with the entry that the stored choice selects.
    static Entries entries(const std::optional<OutputAssignment>& assignment, const std::vector<Display>& displays);

    // Both must outlive the picker.
    ScreenPicker(const QUuid& segmentID, OutputRouting& routing, const DisplayService& displays,
        QWidget* parent = nullptr);

    const QUuid& segmentID() const { return m_segmentID; }
    // The value of the selected entry.
    std::optional<ScreenIdentity> selection() const;
    // Chooses the entry at that index as the operator does: writes the routing.
    void choose(int index);

private:
    void refresh();

    QUuid m_segmentID;
    OutputRouting& m_routing;
    const DisplayService& m_displays;
    std::vector<Entry> m_entries;
};

} // namespace vorlane
