/*
 * Turns a cue and its project into the value that a list row shows. The builder's constructor
 * walks the project once and fills tables from ids to pointers, plus one that says how cues sit in
 * their groups; model() then reads those tables instead of searching the project. Action titles go
 * through m_lookup, which reads the same tables. makeCueRowModel() builds all this for a single
 * cue, so for many cues one builder should be kept.
 */
#include "Features/CueList/CueRowModel.h"

#include "Foundation/Tr.h"
#include "Model/CuePositions.h"
#include "Model/CueTitles.h"

namespace vorlane {

QString shownCueTitle(const Cue& cue, const Medium* medium, const std::optional<QString>& actionTitle)
{
    if (!cue.name.isEmpty()) {
        return cue.name;
    }
    if (actionTitle) {
        return *actionTitle;
    }
    if (medium) {
        return medium->displayName;
    }
    return cue.mediumID ? vtr("Medium fehlt") : vtr("Steuer-Cue");
}

QString CueRowModel::displayName() const
{
    return shownCueTitle(cue, medium ? &*medium : nullptr, actionTitle);
}

namespace {

// Keeps the first value of an id, as the project's own lookups find the first.
template <class Value>
void insertFirst(QHash<QUuid, Value>& table, const QUuid& id, Value value)
{
    if (!table.contains(id)) {
        table.insert(id, value);
    }
}

} // namespace

CueRowModelBuilder::CueRowModelBuilder(const Project& project) : m_project(project)
{
    m_cues.reserve(qsizetype(project.cues.size()));
    for (const Cue& cue : project.cues) {
        insertFirst(m_cues, cue.id, &cue);
    }
    for (const Medium& medium : project.media) {
        insertFirst(m_media, medium.id, &medium);
    }
    for (const OutputDefinition& output : project.outputs) {
        insertFirst(m_outputs, output.id, &output);
    }
    // One index of the list for all groups: a search through the list per
    // group made a long show with many loops slow to inspect.
    const CuePositions positions(project);
    for (const CueGroup& group : project.groups) {
        if (const std::optional<CueRange> range = positions.range(group)) {
            // Both ends of the range are inclusive. A group over the cues at 2 to 4 stores false,
            // false, true.
            for (std::size_t index = range->first; index <= range->last; ++index) {
                insertFirst(m_isLastInGroup, project.cues[index].id, index == range->last);
            }
        }
    }
    // The lambdas capture `this`, so they read the tables of the very builder that made them.
    m_lookup = TitleLookup{
        [this](const QUuid& id) { return m_cues.value(id, nullptr); },
        [this](const QUuid& id) { return m_media.value(id, nullptr); },
        [this](const QUuid& id) { return m_outputs.value(id, nullptr); },
    };
}

bool CueRowModelBuilder::hasMissingTarget(const Cue& cue) const
{
    if (!cue.action) {
        return false;
    }
    if (const FadeAction* fade = cue.action->fade()) {
        return !fade->targetCueID || !m_cues.contains(*fade->targetCueID);
    }
    // An action that is not a fade is taken to be a stop and dereferenced unchecked; another kind
    // of action needs its own branch before this line.
    const StopAction* stop = cue.action->stop();
    if (!stop->target) {
        return true;
    }
    if (const auto* target = std::get_if<StopAction::Cue>(&*stop->target)) {
        return !m_cues.contains(target->id);
    }
    return !m_outputs.contains(std::get<StopAction::Output>(*stop->target).id);
}

CueRowModel CueRowModelBuilder::model(
    const Cue& cue, const std::optional<GroupBracket>& bracket, std::optional<double> mediaLength) const
{
    CueRowModel model{cue};
    const Medium* medium = cue.mediumID ? m_media.value(*cue.mediumID, nullptr) : nullptr;
    if (medium) {
        model.medium = *medium;
    }
    model.bracket = bracket;
    model.duration = Project::duration(cue, medium, mediaLength);
    // The lookup has three outcomes: no entry means in no group, true means the last of its group,
    // false means an earlier member, whose follow action the group sets.
    const auto group = m_isLastInGroup.constFind(cue.id);
    const bool isInGroup = group != m_isLastInGroup.cend();
    model.followIsSetByGroup = isInGroup && !*group;
    model.outputs = m_project.outputs;
    // Membership alone rules the post-wait out, even for the last cue of a group.
    model.postWaitApplies = cue.followAction == FollowAction::continueWithNext && !isInGroup;
    if (cue.action) {
        model.actionTitle = title(m_lookup, *cue.action);
    }
    model.hasMissingTarget = hasMissingTarget(cue);
    return model;
}

CueRowModel makeCueRowModel(const Project& project, const Cue& cue, const std::optional<GroupBracket>& bracket,
    const MediaLengthLookup& mediaLength)
{
    // The lookup may be empty, as it is by default; the duration is then worked out without a
    // media length.
    return CueRowModelBuilder(project).model(cue, bracket, mediaLength ? mediaLength(cue) : std::nullopt);
}

} // namespace vorlane
