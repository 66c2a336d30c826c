#pragma once

#include "Model/ClockStyle.h"
#include "Model/Cue.h"
#include "Model/CueEdit.h"
#include "Model/CueGroup.h"
#include "Model/CueListRow.h"
#include "Model/Medium.h"
#include "Model/OutputDefinition.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QUuid>

#include <cstddef>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

namespace vorlane {
class JsonReader;
class JsonWriter;
struct ShowTimeline;
struct TimelineLane;

// One structural problem of a project's groups or outputs.
struct ProjectIssue {
    // The group's first or last cue id names no cue.
    struct GroupBoundsMissing {
        QUuid groupID;
        friend bool operator==(const GroupBoundsMissing&, const GroupBoundsMissing&) = default;
    };
    // The group's last cue stands before its first.
    struct GroupReversed {
        QUuid groupID;
        friend bool operator==(const GroupReversed&, const GroupReversed&) = default;
    };
    // Two groups share at least one cue.
    struct GroupsOverlap {
        QUuid earlierGroupID;
        QUuid laterGroupID;
        friend bool operator==(const GroupsOverlap&, const GroupsOverlap&) = default;
    };
    // The cue's output id names no output.
    struct OutputMissing {
        QUuid cueID;
        friend bool operator==(const OutputMissing&, const OutputMissing&) = default;
    };

    std::variant<GroupBoundsMissing, GroupReversed, GroupsOverlap, OutputMissing> issue;

    friend bool operator==(const ProjectIssue&, const ProjectIssue&) = default;
};

// The indices of the cues a group covers, both included.
struct CueRange {
    std::size_t first = 0;
    std::size_t last = 0;

    bool contains(std::size_t index) const { return first <= index && index <= last; }
    bool overlaps(const CueRange& other) const { return first <= other.last && other.first <= last; }
    friend bool operator==(const CueRange&, const CueRange&) = default;
};

// The length in seconds of a cue's medium as the caller knows it; none when it
// is not known. An empty function knows no length.
using MediaLengthLookup = std::function<std::optional<double>(const Cue&)>;

// The cue that a sound cue dragged before its start is placed in front of on
// the timeline, and the moment that cue's block starts.
struct TimelineReference {
    QUuid cueID;
    double start = 0.0;
    friend bool operator==(const TimelineReference&, const TimelineReference&) = default;
};

// The document value: everything a project file holds. Lookups of ids that
// name nothing give none; edits that name nothing change nothing.
struct Project {
    static constexpr qint64 currentSchemaVersion = 5;

    // No media, cues or groups, and one output "Ausgang 1".
    Project();

    // Every project in memory holds the current version; the file writer writes
    // requiredSchemaVersion() in its place.
    qint64 schemaVersion = currentSchemaVersion;
    std::vector<Medium> media; // in display order
    std::vector<Cue> cues; // in playing order; a cue's index is its position everywhere
    std::vector<CueGroup> groups;
    std::vector<OutputDefinition> outputs;

    // The first item with the id, or nullptr. Valid until the list changes.
    const Medium* medium(const QUuid& id) const;
    const Cue* cue(const QUuid& id) const;
    std::optional<std::size_t> cueIndex(const QUuid& id) const;
    const OutputDefinition* output(const QUuid& id) const;

    // The cues a group covers; none for an empty group, a bound that names no
    // cue, or a last cue that stands before the first.
    std::optional<CueRange> cueRange(const CueGroup& group) const;
    // The first group whose range holds the cue, or nullptr.
    const CueGroup* groupContaining(const QUuid& cueID) const;
    // The ids of the set that name media, in the order of the media list.
    std::vector<QUuid> orderedMediumIDs(const QSet<QUuid>& ids) const;
    // One entry per scheduled cue, in cue order, named by the cue's name, else
    // its medium's display name, else empty.
    std::vector<ScheduledEntry> scheduledEntries() const;

    // The largest cue number that is a number as a whole text, rounded down;
    // 0 when there is none. Numbers that are not finite or lie outside the
    // 64-bit range are not counted.
    qint64 highestCueNumber() const;
    // highestCueNumber() + 1 as text; at the top of the range it stays there.
    QString nextCueNumber() const;

    // How long the cue runs: a control cue its fade, a cue without medium 0, a
    // still its still duration, else from the in point to the out point or the
    // medium's end (never negative); none when the end is not known.
    std::optional<double> duration(const Cue& cue, std::optional<double> mediaLength) const;
    // The same rule with the cue's medium already looked up (null: none found),
    // for callers that resolve many cues through an id table.
    static std::optional<double> duration(const Cue& cue, const Medium* shown, std::optional<double> mediaLength);
    // A control cue whose target is not set or names nothing in the project.
    bool hasMissingTarget(const Cue& cue) const;
    // The lowest file format that holds the project: 5 with a web medium, 4 with
    // an output off its default surface, 3 with a control cue, else 2.
    qint64 requiredSchemaVersion() const;
    // Group problems in group order, then missing outputs in cue order.
    std::vector<ProjectIssue> validationIssues() const;

    // Changes the web page of the first medium with the id in place; nothing
    // when there is no such medium or it has no web page.
    template <class Change>
    void editWebPage(const QUuid& mediumID, Change&& change);
    // Removes the media, clears fallback images that named them and removes the
    // cues that showed them. Image layers keep their ids.
    void removeMedia(const QSet<QUuid>& ids);
    // Removes the cues; every group keeps its place, its bounds moving to the
    // remaining cues of its range, or becoming empty when none remain.
    void removeCues(const QSet<QUuid>& ids);

    // Output edits. Like every edit they never fail: an id that names no output
    // changes nothing.
    //
    // Appends an output named "Ausgang n" with the lowest n whose name no output
    // carries, on its default surface, and returns its id.
    QUuid addOutput();
    // The name trimmed of white space and line breaks at both ends; an empty
    // result keeps the old name. Names need not be unique.
    void renameOutput(const QUuid& id, const QString& name);
    // The last output cannot be removed.
    bool canRemoveOutput() const { return outputs.size() > 1; }
    // Removes the output; its cues play on the first remaining output from now
    // on. Control cues that target it and the routing of its segments stay.
    void removeOutput(const QUuid& id);
    // Changes the surface of the first output with the id in place; every
    // surface edit of the output setup goes through here.
    template <class Change>
    void updateSurface(const QUuid& outputID, Change&& change);
    // Stores a device's pin on one segment of the first output with the id (none:
    // its primary segment); see OutputDefinition::setCornerPin.
    void setCornerPin(const CornerPin& pin, const QUuid& outputID, const std::optional<QUuid>& segment,
        const ScreenIdentity& device);

    // Cue edits. Values out of range are clamped, edits that do not fit a kind
    // of cue leave that cue as it is, and no edit ever fails.
    //
    // Applies the edit to every cue whose id is in ids, each by itself. An edit
    // carrying a number that is not finite changes nothing: no file could hold
    // it. mediaLength is asked, once per cue and before the cue changes, only by
    // the duration and trim edits.
    void apply(const CueEdit& edit, const QSet<QUuid>& ids, const MediaLengthLookup& mediaLength = {});
    // The cue shows a medium of the project, and that medium is a sound.
    bool isAudio(const Cue& cue) const;

    // Loop groups. Only the bounds of a group are stored, so its members are
    // whatever cues stand between them.
    //
    // Every cue inside a group's range mapped to the group's id; where ranges
    // overlap (an invalid project) the later group wins.
    QHash<QUuid, QUuid> groupMembership() const;
    // The cues are one unbroken run of the list that cuts no group: whole
    // groups may lie inside it, but it may not lie inside one or stick out.
    bool canFormGroup(const QSet<QUuid>& cueIDs) const;
    // The cues of the group's range in list order; empty without a range.
    std::vector<Cue> members(const CueGroup& group) const;
    // One pass through the group: every member's wait plus its running time.
    // Post-waits, crossfade and repeats do not count. None when a member's time
    // is unknown; 0 for a group without members.
    std::optional<double> duration(const CueGroup& group, const MediaLengthLookup& mediaLength = {}) const;
    // Inside a group playback goes on by itself; only the last cue's follow
    // action counts.
    bool followActionIsSetByGroup(const Cue& cue) const;
    // A post-wait only delays a continueWithNext start outside groups.
    bool postWaitApplies(const Cue& cue) const;
    // Makes a new endless group "Gruppe n" over the cues, absorbing the groups
    // that lie inside them, and returns its id; none (and no change) when they
    // cannot form a group.
    std::optional<QUuid> formGroup(const QSet<QUuid>& cueIDs);
    // Removes every group whose id is in ids or that holds a cue whose id is;
    // the cues stay.
    void dissolveGroups(const QSet<QUuid>& ids);
    // The output edit over all cues of the group: sound cues keep theirs.
    void setOutput(const std::optional<QUuid>& outputID, const QUuid& groupID);

    // Inserting and moving cues. Indexes are held to 0…cues.size(); every
    // operation keeps each group around its members and drops groups that have
    // none left.
    //
    // One new cue per medium that exists, in the given order, standing before
    // the cue at index. New cues are numbered on from highestCueNumber() and
    // named after their medium without its file extension; picture cues go to
    // the first output. With a group id they join that group; without one they
    // belong to the group whose range they land in. Returns the new ids.
    std::vector<QUuid> insertCues(
        const std::vector<QUuid>& mediumIDs, std::ptrdiff_t index, const std::optional<QUuid>& joining = std::nullopt);
    // A new control cue with the action, inserted like a media cue.
    QUuid insertActionCue(
        const CueAction& action, std::ptrdiff_t index, const std::optional<QUuid>& joining = std::nullopt);
    // Moves the cues as one block, in their order, to before the cue at offset
    // (counted before the move). A group moved whole stays a group; other cues
    // leave their groups, or all join the given group.
    void moveCues(const QSet<QUuid>& cueIDs, std::ptrdiff_t offset, const std::optional<QUuid>& joining = std::nullopt);

    // The rows of the cue list: a header before the cues of each group that has
    // a range, the cues with their brackets, nothing under a collapsed header.
    // A cue in two ranges shows with the earlier group of the group list.
    std::vector<CueListRow> listRows() const;
    // The cues that selected rows stand for: the selected cues and every cue of
    // a selected group, collapsed or not. Ids that name no cue are dropped.
    QSet<QUuid> cueIDs(const QSet<QUuid>& selection) const;
    // Where a drop lands that is made before the row with index before (the row
    // count is below the last row): the offset follows from the row below it,
    // the group from the row above it. Below a group's last cue only a move of
    // that group's own cues stays in the group.
    CueDropTarget dropTarget(
        const std::vector<CueListRow>& rows, std::ptrdiff_t before, const QSet<QUuid>& moving) const;

    // Timeline edits. The timeline is a dry run of this project's show; cues
    // have no times of their own, so a gesture on it becomes waits, follow
    // actions and list order. A block is a group's range or a cue outside
    // groups, and it starts with the earliest first bar of its cues.
    //
    // Makes the cue come up at the time (at least 0) in the next dry run: a
    // later time becomes its wait; an earlier one places a sound cue outside
    // groups in parallel, or starts the cue together with a predecessor that
    // follows on end, or else gives it wait 0. Returns when the cue will come
    // up; none (and no change) for an unknown cue, a cue without bar or a time
    // that is not finite.
    std::optional<double> moveInTimeline(const QUuid& cueID, double appearAt, const ShowTimeline& timeline);
    // For a sound cue outside groups dragged before its start: the first cue
    // of the block started last at or before the time, and that block's start.
    std::optional<TimelineReference> parallelReference(
        const QUuid& cueID, double appearAt, const ShowTimeline& timeline) const;
    // Sound media belong on the sound lane, all others on the lane of an
    // existing output.
    bool accepts(const QUuid& mediumID, const TimelineLane& lane) const;
    // One cue per accepted medium, inserted before the block started last at
    // or before the time (appended when there is none) and chained so that
    // the first comes up at the time and each next one when the one before it
    // ends. Returns the new ids; empty (and no change) when no medium fits or
    // the time is not finite.
    std::vector<QUuid> insertCuesInTimeline(const std::vector<QUuid>& mediumIDs, double time, const TimelineLane& lane,
        const ShowTimeline& timeline, const MediaLengthLookup& mediaLength = {});

    friend bool operator==(const Project&, const Project&) = default;

private:
    // Gives every group the first and last of the cues that the record maps to
    // it, drops groups the record maps nothing to, and sorts the groups.
    void rebuildGroups(const QHash<QUuid, QUuid>& membership);
    // Groups ordered by their first cue, those without a range last, stable.
    void sortGroupsByPosition();
};

template <class Change>
void Project::updateSurface(const QUuid& outputID, Change&& change)
{
    for (OutputDefinition& output : outputs) {
        if (output.id == outputID) {
            change(output.surface);
            return;
        }
    }
}

template <class Change>
void Project::editWebPage(const QUuid& mediumID, Change&& change)
{
    for (Medium& item : media) {
        if (item.id == mediumID) {
            if (item.web) {
                WebPage page = *item.web;
                change(page);
                item.web = std::move(page);
            }
            return;
        }
    }
}

// The root object: "schemaVersion" is written as the project holds it (the
// codec decides what a file gets). Absent lists read as empty, an absent
// "outputs" as one new output.
void encode(JsonWriter& out, const Project& project);
Project decodeProject(const JsonReader& in); // throws DecodingError

} // namespace vorlane
