/*
 * Holds a table from segment id to assigned screen, mirrors it to the settings as one JSON value,
 * and works out screens for segments that have no entry. The constructor loads the table; later
 * changes go through setAssignments or assign, which update the member, save and then emit.
 * Lookups resolve a stored identity against the displays the caller passes in, so nothing about
 * connected screens is cached here.
 */
#include "System/OutputRouting.h"

#include "Foundation/Json.h"
#include "Foundation/Uuid.h"

#include <QSet>
#include <QSettings>

#include <algorithm>
#include <iterator>
#include <utility>

namespace vorlane {

void encode(JsonWriter& out, const OutputAssignment& assignment)
{
    out.set("screen", assignment.screen);
}

OutputAssignment decodeOutputAssignment(const JsonReader& in)
{
    return OutputAssignment{in.optionalObject("screen", decodeScreenIdentity)};
}

std::optional<Display> match(const ScreenIdentity& screen, const std::vector<Display>& displays)
{
    // Without a stored uuid this pass is skipped, since an empty uuid would equal that of the
    // first display that has none either.
    if (screen.uuid) {
        const auto byUuid
            = std::find_if(displays.begin(), displays.end(), [&](const Display& d) { return d.uuid == screen.uuid; });
        if (byUuid != displays.end()) {
            return *byUuid;
        }
    }
    const auto byName
        = std::find_if(displays.begin(), displays.end(), [&](const Display& d) { return d.name == screen.name; });
    if (byName != displays.end()) {
        return *byName;
    }
    return std::nullopt;
}

namespace {

// The table as one JSON object keyed by segment id.
QByteArray encodeTable(const OutputRouting::Table& table)
{
    QJsonObject object;
    for (auto entry = table.cbegin(); entry != table.cend(); ++entry) {
        object.insert(uuidText(entry.key()), toJsonValue(entry.value()));
    }
    return jsonBytesCompact(object);
}

OutputRouting::Table decodeTable(const QByteArray& bytes)
{
    const JsonReader in(JsonReader::parse(bytes));
    OutputRouting::Table table;
    for (const QString& key : in.keys()) {
        const std::optional<QUuid> segment = parseUuid(key);
        if (!segment) {
            // One bad key rejects the whole table: readTable catches the error and starts empty
            // rather than with part of the entries.
            in.fail(DecodingError::Kind::dataCorrupted, QStringLiteral("Invalid segment id \"%1\"").arg(key));
        }
        table.insert(*segment, decodeOutputAssignment(in[key]));
    }
    return table;
}

OutputRouting::Table readTable(const QSettings& defaults)
{
    const QVariant stored = defaults.value(QLatin1StringView(OutputRouting::settingsKey));
    if (stored.typeId() != QMetaType::QByteArray) {
        return {};
    }
    try {
        return decodeTable(stored.toByteArray());
    } catch (const DecodingError&) {
        // The routing is only a convenience: the proposals fill it again, and
        // the next save replaces the unreadable value.
        return {};
    }
}

} // namespace

OutputRouting::OutputRouting(QSettings& defaults, QObject* parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_assignments(readTable(defaults))
{
}

void OutputRouting::setAssignments(Table assignments)
{
    if (assignments == m_assignments) {
        return;
    }
    m_assignments = std::move(assignments);
    save();
    Q_EMIT assignmentsChanged(m_assignments);
}

std::optional<OutputAssignment> OutputRouting::assignment(const QUuid& segment) const
{
    const auto found = m_assignments.constFind(segment);
    if (found == m_assignments.cend()) {
        return std::nullopt;
    }
    return *found;
}

void OutputRouting::assign(const QUuid& segment, const std::optional<ScreenIdentity>& screen)
{
    // An empty screen still makes an entry, so the segment no longer counts as unassigned and gets
    // no further proposal.
    m_assignments.insert(segment, OutputAssignment{screen});
    save();
    Q_EMIT assignmentsChanged(m_assignments);
}

std::optional<Display> OutputRouting::display(const QUuid& segment, const std::vector<Display>& displays) const
{
    const std::optional<OutputAssignment> entry = assignment(segment);
    if (!entry || !entry->screen) {
        return std::nullopt;
    }
    return match(*entry->screen, displays);
}

bool OutputRouting::isDisconnected(const QUuid& segment, const std::vector<Display>& displays) const
{
    const std::optional<OutputAssignment> entry = assignment(segment);
    return entry && entry->screen && !match(*entry->screen, displays);
}

std::vector<OutputDefinition> OutputRouting::unassigned(const std::vector<OutputDefinition>& outputs) const
{
    std::vector<OutputDefinition> result;
    for (const OutputDefinition& output : outputs) {
        const std::vector<OutputSegment> segments = output.segments();
        if (std::any_of(segments.begin(), segments.end(),
                [&](const OutputSegment& s) { return !m_assignments.contains(s.id); })) {
            result.push_back(output);
        }
    }
    return result;
}

std::vector<std::pair<QUuid, std::optional<ScreenIdentity>>> OutputRouting::orderedProposals(
    const std::vector<OutputDefinition>& outputs, const std::vector<Display>& displays,
    const std::optional<QString>& legacyName) const
{
    // Screens that any entry of the shared table names, whatever project it
    // belongs to, are not handed out again.
    QSet<quint32> taken;
    // Collects ids of connected displays, not stored identities, so two entries that reach one
    // screen, by uuid and by name, count once. Entries that match no connected display take
    // nothing.
    for (const OutputAssignment& entry : m_assignments) {
        if (entry.screen) {
            if (const std::optional<Display> found = match(*entry.screen, displays)) {
                taken.insert(found->id);
            }
        }
    }
    std::vector<Display> candidates;
    std::copy_if(displays.begin(), displays.end(), std::back_inserter(candidates),
        [&](const Display& d) { return !d.isControlScreen && !taken.contains(d.id); });
    // The screen the older single-output versions used goes first.
    if (legacyName) {
        const auto legacy = std::find_if(
            candidates.begin(), candidates.end(), [&](const Display& d) { return d.name == *legacyName; });
        if (legacy != candidates.end()) {
            // Moves only the found screen and keeps the order of the rest: A, B, C with C as the
            // legacy screen becomes C, A, B.
            std::rotate(candidates.begin(), legacy, legacy + 1);
        }
    }

    std::vector<std::pair<QUuid, std::optional<ScreenIdentity>>> proposals;
    // Covers what this call has handed out, as the taken set holds only screens of stored entries.
    // A preview proposal has no identity and so equals none.
    const auto isProposed = [&](const ScreenIdentity& identity) {
        return std::any_of(
            proposals.begin(), proposals.end(), [&](const auto& proposal) { return proposal.second == identity; });
    };
    bool isFirst = true;
    // Segments are served in order and an earlier choice is not revised: with A and B free and
    // only the second of three segments calibrated, for A, the first takes A, the second B and the
    // third the preview.
    for (const OutputDefinition& output : outputs) {
        for (const OutputSegment& segment : output.segments()) {
            // Cleared before the check for an existing entry, so a later segment does not inherit
            // the fallback to the control screen when the first one is already assigned.
            const bool isFirstSegment = std::exchange(isFirst, false);
            if (m_assignments.contains(segment.id)) {
                continue;
            }
            // A device calibrated for this segment finds its own screen again,
            // the control screen included.
            const auto calibrated = std::find_if(displays.begin(), displays.end(), [&](const Display& d) {
                // Searches all displays because the candidates leave out the control screen; the
                // other two conditions therefore have to exclude screens in use or already
                // proposed.
                return segment.calibration(d.identity()) && !taken.contains(d.id) && !isProposed(d.identity());
            });
            if (calibrated != displays.end()) {
                proposals.emplace_back(segment.id, calibrated->identity());
                // Otherwise a later segment would receive the same screen as the next free one.
                std::erase_if(candidates, [&](const Display& d) { return d.id == calibrated->id; });
                continue;
            }
            if (!candidates.empty()) {
                proposals.emplace_back(segment.id, candidates.front().identity());
                candidates.erase(candidates.begin());
                continue;
            }
            // Reached only when no external screen is left. Nothing has been proposed yet at the
            // first segment, so no check for a double proposal is needed.
            if (isFirstSegment) {
                const auto control = std::find_if(
                    displays.begin(), displays.end(), [](const Display& d) { return d.isControlScreen; });
                if (control != displays.end()) {
                    proposals.emplace_back(segment.id, control->identity());
                    continue;
                }
            }
            // Once proposeMissing stores this, the preview is a settled entry and is not proposed
            // anew when a screen is connected later.
            proposals.emplace_back(segment.id, std::nullopt);
        }
    }
    return proposals;
}

OutputRouting::Proposals OutputRouting::proposals(const std::vector<OutputDefinition>& outputs,
    const std::vector<Display>& displays, const std::optional<QString>& legacyName) const
{
    Proposals result;
    for (const auto& [segment, screen] : orderedProposals(outputs, displays, legacyName)) {
        result.insert(segment, screen);
    }
    return result;
}

bool OutputRouting::proposeMissing(const std::vector<OutputDefinition>& outputs, const std::vector<Display>& displays,
    const std::optional<QString>& legacyName)
{
    if (unassigned(outputs).empty()) {
        return false;
    }
    // The whole list is worked out before the first entry is stored, so storing one does not
    // influence the next. Each assign saves and notifies by itself, in segment order, which the
    // unordered result of proposals would not give.
    for (const auto& [segment, screen] : orderedProposals(outputs, displays, legacyName)) {
        assign(segment, screen);
    }
    // Depends on the number of outputs, not of proposals: one missing segment among two outputs
    // gives true, several in a single output give false.
    return outputs.size() >= 2;
}

void OutputRouting::save()
{
    m_defaults.setValue(QLatin1StringView(settingsKey), encodeTable(m_assignments));
    m_defaults.sync();
}

} // namespace vorlane
