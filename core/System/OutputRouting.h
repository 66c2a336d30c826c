#pragma once

#include "Model/OutputDefinition.h"
#include "Model/OutputSurface.h"
#include "System/Display.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

class QSettings;

namespace vorlane {
class JsonReader;
class JsonWriter;

// The screen one segment is assigned to on this machine; none: the output runs
// as the live preview in the control window (and counts as assigned).
struct OutputAssignment {
    std::optional<ScreenIdentity> screen;
    friend bool operator==(const OutputAssignment&, const OutputAssignment&) = default;
};

// {"screen": {"uuid", "name"}}; a preview is the empty object.
void encode(JsonWriter& out, const OutputAssignment& assignment);
OutputAssignment decodeOutputAssignment(const JsonReader& in); // throws DecodingError

// The connected display a stored screen denotes: the first with its uuid, else
// (also when the uuid is no longer found) the first with its name, so a screen
// whose uuid changed is still found by name.
std::optional<Display> match(const ScreenIdentity& screen, const std::vector<Display>& displays);

// Which screen shows each surface segment on this machine, kept in the settings
// under "outputRouting". The table is shared by every project: entries are only
// added or replaced, never removed, so entries of other projects' segments stay
// and still count as screens in use.
//
// Main thread only.
class OutputRouting final : public QObject {
    Q_OBJECT
public:
    using Table = QHash<QUuid, OutputAssignment>;
    using Proposals = QHash<QUuid, std::optional<ScreenIdentity>>;

    static constexpr const char* settingsKey = "outputRouting";

    // Reads the table; starts empty when nothing usable is stored. defaults must
    // outlive the routing.
    explicit OutputRouting(QSettings& defaults, QObject* parent = nullptr);

    const Table& assignments() const { return m_assignments; }
    // Replaces the whole table and saves it; an equal table changes nothing and
    // notifies nobody.
    void setAssignments(Table assignments);
    // None when the segment has no entry yet.
    std::optional<OutputAssignment> assignment(const QUuid& segment) const;
    // Stores the segment's entry, replacing any earlier one, notifies (also when
    // the value is unchanged) and saves.
    void assign(const QUuid& segment, const std::optional<ScreenIdentity>& screen);

    // The connected display of the segment's screen; none without entry, for a
    // preview entry, or when that screen is not connected.
    std::optional<Display> display(const QUuid& segment, const std::vector<Display>& displays) const;
    // The segment is assigned to a screen that is not connected.
    bool isDisconnected(const QUuid& segment, const std::vector<Display>& displays) const;
    // The outputs, in order, with at least one segment without entry.
    std::vector<OutputDefinition> unassigned(const std::vector<OutputDefinition>& outputs) const;
    // One proposal per segment without entry: a screen the segment has a corner
    // pin for, else the next free external screen (the one named legacyName
    // first), else the control screen for the very first segment of the first
    // output, else the preview.
    Proposals proposals(const std::vector<OutputDefinition>& outputs, const std::vector<Display>& displays,
        const std::optional<QString>& legacyName) const;
    // Stores the proposals when any segment lacks an entry. True when the
    // operator should look at them: the project has two outputs or more.
    bool proposeMissing(const std::vector<OutputDefinition>& outputs, const std::vector<Display>& displays,
        const std::optional<QString>& legacyName);

Q_SIGNALS:
    void assignmentsChanged(const vorlane::OutputRouting::Table& assignments);

private:
    std::vector<std::pair<QUuid, std::optional<ScreenIdentity>>> orderedProposals(
        const std::vector<OutputDefinition>& outputs, const std::vector<Display>& displays,
        const std::optional<QString>& legacyName) const;
    void save();

    QSettings& m_defaults;
    Table m_assignments;
};

} // namespace vorlane
