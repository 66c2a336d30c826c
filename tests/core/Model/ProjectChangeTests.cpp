/*
 * Checks how the difference between two project states is reduced to a single ProjectChange, which
 * supplies the undo name and says whether it may merge with others. When several things differ,
 * the first matching rule wins. The mixed cases pin that order: removed before added media, then
 * removed before added cues, cue moves, formed before dissolved groups, and edits of cues, groups
 * and outputs, with media order and media edits last. The scope is filled for edits of cues,
 * groups and media and stays empty for the other kinds.
 */
#include "Model/ProjectChange.h"

#include "Model/Project.h"
#include "support/EditingProjects.h"

#include <gtest/gtest.h>

#include <functional>

namespace vorlane {

// GoogleTest finds this printer by argument-dependent lookup, so it has to stay in the namespace
// of ProjectChange, outside the anonymous one. Without it a failed comparison would show raw
// bytes.
void PrintTo(const ProjectChange& change, std::ostream* out)
{
    *out << toRaw(change.kind).toStdString() << " of " << change.scope.size() << " items";
}

namespace {

using test::ids;
using test::uuid;
using Kind = ProjectChange::Kind;

// Media 10 11 12, cues 1…4 showing them, group 50 over 1…2, two outputs.
Project baseProject()
{
    Project project = test::withCues({1, 2, 3, 4});
    project.outputs.push_back(OutputDefinition::numbered(2));
    project.media = {test::medium(10, Medium::Kind::image), test::medium(11, Medium::Kind::video),
        test::medium(12, Medium::Kind::audio)};
    project.cues[0].mediumID = uuid(10);
    project.cues[1].mediumID = uuid(11);
    // The links make one edit reach several lists: removing medium 11 also takes cue 2, which is
    // the last cue of group 50, so media, cues and group bounds change together and removeMedia
    // still has to win.
    project.cues[2].mediumID = uuid(12);
    project.groups = {test::group(50, 1, 2)};
    return project;
}

TEST(ProjectChangeTest, ClassificationRulesApplyInTheirOrder)
{
    struct Case {
        const char* name;
        std::function<void(Project&)> edit;
        std::optional<ProjectChange> change;
    };
    // Counts positions from 1, not ids. The two agree in the base project but drift apart as soon
    // as cues move.
    const auto cue = [](Project& p, int n) -> Cue& { return p.cues[static_cast<std::size_t>(n - 1)]; };
    const Case cases[] = {
        {"nothing", [](Project&) {}, std::nullopt},
        {"only the schema version", [](Project& p) { p.schemaVersion = 3; }, std::nullopt},
        {"media and cues added together",
            [](Project& p) {
                p.media.push_back(test::medium(13, Medium::Kind::image));
                // Index 4 is the end of the four cues, so nothing is reordered; the new cue alone
                // would be addCues.
                p.insertCues({uuid(13)}, 4);
            },
            ProjectChange{Kind::addMedia, {}}},
        {"a medium removed with its cues", [](Project& p) { p.removeMedia(ids({11})); },
            ProjectChange{Kind::removeMedia, {}}},
        {"a medium replaced by another",
            [](Project& p) { p.media[0] = test::medium(13, Medium::Kind::image); },
            ProjectChange{Kind::removeMedia, {}}},
        {"a cue appended", [](Project& p) { p.insertActionCue(CueAction{StopAction{}}, 4); },
            ProjectChange{Kind::addCues, {}}},
        {"a cue removed and another added",
            [](Project& p) {
                // The cue lists are equally long before and after, so a comparison of sizes would
                // miss this edit.
                p.removeCues(ids({4}));
                p.insertActionCue(CueAction{StopAction{}}, 0);
            },
            ProjectChange{Kind::removeCues, {}}},
        {"cues reordered", [](Project& p) { p.moveCues(ids({4}), 0); }, ProjectChange{Kind::moveCues, {}}},
        {"cues reordered and edited",
            [&](Project& p) {
                p.moveCues(ids({3}), 0);
                // After the move, position 1 holds cue 3, so the moved cue itself is renamed.
                cue(p, 1).name = QStringLiteral("neu");
                p.groups[0].crossfade = 2.0;
            },
            ProjectChange{Kind::moveCues, {}}},
        {"a group formed", [](Project& p) { p.formGroup(ids({3, 4})); }, ProjectChange{Kind::formGroup, {}}},
        {"a group replaced by a new one", [](Project& p) { p.formGroup(ids({1, 2})); },
            ProjectChange{Kind::formGroup, {}}},
        {"a group dissolved while a cue changed",
            [&](Project& p) {
                p.dissolveGroups(ids({50}));
                // An edited cue alone would give editCues with cue 4 in the scope; the dissolved
                // group takes precedence and leaves the scope empty.
                cue(p, 4).wait = 2.0;
            },
            ProjectChange{Kind::dissolveGroup, {}}},
        {"one cue edited", [&](Project& p) { cue(p, 2).name = QStringLiteral("Intro"); },
            ProjectChange{Kind::editCues, ids({2})}},
        {"two cues edited at once", [](Project& p) { p.apply({CueEdit::Wait{3.0}}, ids({1, 3})); },
            ProjectChange{Kind::editCues, ids({1, 3})}},
        {"a cue and a group edited",
            [&](Project& p) {
                cue(p, 4).notes = QStringLiteral("!");
                // The group's edit is absorbed: the scope names cue 4 only, not group 50.
                p.groups[0].isCollapsed = true;
            },
            ProjectChange{Kind::editCues, ids({4})}},
        {"a group's crossfade", [](Project& p) { p.groups[0].crossfade = 1.0; },
            ProjectChange{Kind::editGroups, ids({50})}},
        {"a group's last cue", [](Project& p) { p.groups[0].lastCueID = uuid(3); },
            ProjectChange{Kind::editGroups, ids({50})}},
        {"a group and an output edited",
            [](Project& p) {
                p.groups[0].mode = CueGroup::RepeatCount{3};
                p.renameOutput(p.outputs[0].id, QStringLiteral("Bühne"));
            },
            ProjectChange{Kind::editGroups, ids({50})}},
        {"an output renamed", [](Project& p) { p.renameOutput(p.outputs[1].id, QStringLiteral("Foyer")); },
            ProjectChange{Kind::editOutputs, {}}},
        {"an output added", [](Project& p) { p.addOutput(); }, ProjectChange{Kind::editOutputs, {}}},
        {"media reordered and an output edited",
            [](Project& p) {
                std::swap(p.media[0], p.media[1]);
                p.outputs.pop_back();
            },
            ProjectChange{Kind::editOutputs, {}}},
        {"two media swapped", [](Project& p) { std::swap(p.media[0], p.media[2]); },
            ProjectChange{Kind::reorderMedia, {}}},
        {"media swapped and renamed",
            [](Project& p) {
                std::swap(p.media[0], p.media[2]);
                // Index 1 is untouched by the swap of 0 and 2, so medium 11 is renamed in place
                // while its neighbours trade places.
                p.media[1].displayName = QStringLiteral("neu");
            },
            ProjectChange{Kind::reorderMedia, {}}},
        {"a medium renamed", [](Project& p) { p.media[1].displayName = QStringLiteral("Trailer"); },
            ProjectChange{Kind::editMedia, ids({11})}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The second state is copied from the first rather than built again, because each new
        // Project gets its own output id and two builds could differ before any edit.
        const Project before = baseProject();
        Project after = before;
        c.edit(after);
        EXPECT_EQ(ProjectChange::between(before, after), c.change);
    }
}

TEST(ProjectChangeTest, TheTwelveKindsHaveTheirUndoNames)
{
    // Each row holds the kind, its undo name and whether it may merge with a neighbouring change.
    // Only the four edit kinds merge; adding, removing, sorting and grouping each stay a step of
    // their own.
    const std::tuple<Kind, const char*, bool> cases[] = {
        {Kind::addMedia, "Medien hinzufügen", false},
        {Kind::removeMedia, "Medien entfernen", false},
        {Kind::reorderMedia, "Medien sortieren", false},
        {Kind::editMedia, "Medium bearbeiten", true},
        {Kind::addCues, "Cues hinzufügen", false},
        {Kind::removeCues, "Cues löschen", false},
        {Kind::moveCues, "Cues verschieben", false},
        {Kind::editCues, "Cue bearbeiten", true},
        {Kind::formGroup, "Gruppe bilden", false},
        {Kind::dissolveGroup, "Gruppe auflösen", false},
        {Kind::editGroups, "Gruppe bearbeiten", true},
        {Kind::editOutputs, "Ausgänge bearbeiten", true},
    };
    // A kind added to the enum fails here until it has a row, so none can go without a tested
    // name.
    ASSERT_EQ(std::size(cases), allCases<Kind>().size());
    for (const auto& [kind, name, merges] : cases) {
        SCOPED_TRACE(name);
        // With an empty scope, both answers have to come from the kind alone.
        const ProjectChange change{kind, {}};
        EXPECT_EQ(change.name(), QString::fromUtf8(name));
        EXPECT_EQ(change.isCoalescable(), merges);
    }
}

} // namespace
} // namespace vorlane
