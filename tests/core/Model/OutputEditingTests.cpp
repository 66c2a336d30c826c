/*
 * Checks the edits a project offers for its outputs: adding, renaming and removing them, changing
 * a surface and storing a corner pin. The edits take ids, and an id that names no output leaves
 * the list of outputs as it was. Removal reaches further, since cues refer to outputs by id and
 * have to be moved to one that remains. The tests start from a project with three outputs and five
 * cues or from a default one, apply an edit, and compare the project or the affected part with
 * what is expected.
 */
#include "Model/Project.h"

#include "support/EditingProjects.h"
#include "support/JsonTestSupport.h"

#include <gtest/gtest.h>

namespace vorlane {
namespace {

using test::uuid;

// Returns all names in project order, so a rename test notices a change to a neighbouring output
// too.
std::vector<QString> names(const Project& project)
{
    std::vector<QString> result;
    for (const OutputDefinition& output : project.outputs) {
        result.push_back(output.name);
    }
    return result;
}

// Outputs uuid(1), uuid(2), uuid(3); cues 10 and 11 on output 1, 12 on output 2, 13
// without output (a sound cue), 14 a control cue that stops output 1.
Project threeOutputs()
{
    Project project;
    project.outputs = {OutputDefinition(uuid(1), QStringLiteral("Ausgang 1")),
        OutputDefinition(uuid(2), QStringLiteral("Ausgang 2")),
        OutputDefinition(uuid(3), QStringLiteral("Ausgang 3"))};
    project.cues = {Cue(uuid(10), QStringLiteral("1"), std::nullopt, uuid(1)),
        Cue(uuid(11), QStringLiteral("2"), std::nullopt, uuid(1)),
        Cue(uuid(12), QStringLiteral("3"), std::nullopt, uuid(2)),
        Cue(uuid(13), QStringLiteral("4"), std::nullopt, std::nullopt),
        Cue(uuid(14), QStringLiteral("5"), std::nullopt, std::nullopt)};
    // The stop target is an output id inside the action, separate from the cue's own outputID,
    // which is empty for this cue. The removal test relies on the two being handled differently.
    StopAction stop;
    stop.target = StopAction::Output{uuid(1)};
    project.cues[4].action = CueAction{stop};
    return project;
}

// Cues without an output stay in the list as empty entries, so position i belongs to cue i.
std::vector<std::optional<QUuid>> cueOutputs(const Project& project)
{
    std::vector<std::optional<QUuid>> result;
    for (const Cue& cue : project.cues) {
        result.push_back(cue.outputID);
    }
    return result;
}

TEST(OutputEditingTest, NewOutputsTakeTheLowestFreeNumber)
{
    struct Case {
        const char* name;
        std::vector<QString> existing;
        QString added;
    };
    // Counting starts at 1 and takes the first number whose full name is not in use: with "Ausgang
    // 1" and "Ausgang 3" present, 2 is free. Only an exact match occupies a number, so "ausgang 1"
    // or a trailing blank leaves 1 available.
    const Case cases[] = {
        {"after 1 and 2", {QStringLiteral("Ausgang 1"), QStringLiteral("Ausgang 2")}, QStringLiteral("Ausgang 3")},
        {"a renamed output frees its number", {QStringLiteral("Bühne"), QStringLiteral("Ausgang 2")},
            QStringLiteral("Ausgang 1")},
        {"a gap is filled", {QStringLiteral("Ausgang 1"), QStringLiteral("Ausgang 3")}, QStringLiteral("Ausgang 2")},
        {"no outputs", {}, QStringLiteral("Ausgang 1")},
        {"names compare exactly", {QStringLiteral("ausgang 1"), QStringLiteral("Ausgang 1 ")},
            QStringLiteral("Ausgang 1")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Project project;
        // A default project already has an output, which would otherwise take part in the search
        // for a free number.
        project.outputs.clear();
        for (size_t i = 0; i < c.existing.size(); ++i) {
            project.outputs.push_back(OutputDefinition(uuid(static_cast<int>(i) + 1), c.existing[i]));
        }
        const QUuid added = project.addOutput();
        ASSERT_EQ(project.outputs.size(), c.existing.size() + 1);
        const OutputDefinition& output = project.outputs.back();
        EXPECT_EQ(output.id, added);
        EXPECT_EQ(output.name, c.added);
        EXPECT_EQ(output.surface, OutputSurface::single(added));
    }
}

TEST(OutputEditingTest, NewOutputIsWrittenWithoutSurface)
{
    Project project;
    const QUuid added = project.addOutput();
    EXPECT_NE(added, project.outputs.front().id);
    const QJsonObject written = test::written(project.outputs.back()).toObject();
    EXPECT_EQ(written.keys(), (QStringList{"id", "name"}));
    // An added output with its default surface does not raise the version the file needs; a video
    // wall does, as the surface test below shows.
    EXPECT_EQ(project.requiredSchemaVersion(), 2);
}

TEST(OutputEditingTest, RenamingTrimsAndRefusesAnEmptyName)
{
    struct Case {
        const char* name;
        QString given;
        QString stored;
    };
    // Trimming covers Unicode space as well, such as U+00A0 and U+2029, but only at the ends: the
    // blank within "Bühne links" stays. If nothing is left after trimming, the old name "Ausgang
    // 2" remains. The last row shows that two outputs may share a name, because the id tells them
    // apart.
    const Case cases[] = {
        {"plain", QStringLiteral("Bühne"), QStringLiteral("Bühne")},
        {"blanks around", QStringLiteral("  Bühne links \t"), QStringLiteral("Bühne links")},
        {"line breaks around", QStringLiteral("\nLED-Wand\r\n"), QStringLiteral("LED-Wand")},
        {"non-breaking space", QStringLiteral("\u00A0Foyer\u2029"), QStringLiteral("Foyer")},
        {"empty", QString(), QStringLiteral("Ausgang 2")},
        {"blanks only", QStringLiteral("   "), QStringLiteral("Ausgang 2")},
        {"line breaks only", QStringLiteral("\n\r\n"), QStringLiteral("Ausgang 2")},
        {"same as another output", QStringLiteral("Ausgang 1"), QStringLiteral("Ausgang 1")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Project project = threeOutputs();
        project.renameOutput(uuid(2), c.given);
        EXPECT_EQ(names(project),
            (std::vector<QString>{QStringLiteral("Ausgang 1"), c.stored, QStringLiteral("Ausgang 3")}));
    }
    Project project = threeOutputs();
    project.renameOutput(uuid(9), QStringLiteral("Bühne"));
    EXPECT_EQ(project, threeOutputs());
}

TEST(OutputEditingTest, RemovingAnOutputRepointsItsCues)
{
    struct Case {
        const char* name;
        QUuid removed;
        std::vector<QUuid> remaining;
        std::vector<std::optional<QUuid>> cueOutputs;
    };
    const std::optional<QUuid> none;
    // Orphaned cues go to the first output that remains. Removing uuid(1) leaves 2 and 3, so the
    // cue outputs 1, 1, 2 become 2, 2, 2. Removing uuid(3) changes no cue, as none points there,
    // and cues without an output never gain one.
    const Case cases[] = {
        {"the first: its cues go to the former second", uuid(1), {uuid(2), uuid(3)},
            {uuid(2), uuid(2), uuid(2), none, none}},
        {"the second: its cues go to the first", uuid(2), {uuid(1), uuid(3)},
            {uuid(1), uuid(1), uuid(1), none, none}},
        {"the last", uuid(3), {uuid(1), uuid(2)}, {uuid(1), uuid(1), uuid(2), none, none}},
        {"an unknown id", uuid(9), {uuid(1), uuid(2), uuid(3)}, {uuid(1), uuid(1), uuid(2), none, none}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Project project = threeOutputs();
        ASSERT_TRUE(project.canRemoveOutput());
        project.removeOutput(c.removed);
        std::vector<QUuid> remaining;
        for (const OutputDefinition& output : project.outputs) {
            remaining.push_back(output.id);
        }
        EXPECT_EQ(remaining, c.remaining);
        EXPECT_EQ(cueOutputs(project), c.cueOutputs);
        // A control cue keeps its target; the cue list then flags it.
        EXPECT_EQ(project.cues[4].action, threeOutputs().cues[4].action);
    }
    Project project = threeOutputs();
    project.removeOutput(uuid(1));
    // The stop action still names uuid(1), which no longer exists, so the cue counts as having a
    // missing target instead of quietly stopping a different output.
    EXPECT_TRUE(project.hasMissingTarget(project.cues[4]));

    // An id that names no output still re-points a cue that carries it.
    Project stray = threeOutputs();
    stray.cues[2].outputID = uuid(9);
    stray.removeOutput(uuid(9));
    EXPECT_EQ(stray.cues[2].outputID, uuid(1));
}

TEST(OutputEditingTest, TheLastOutputStays)
{
    // removeOutput() refuses by itself, so the project keeps an output even if a caller did not
    // ask canRemoveOutput() first.
    Project project;
    const Project before = project;
    EXPECT_FALSE(project.canRemoveOutput());
    project.removeOutput(project.outputs.front().id);
    EXPECT_EQ(project, before);

    // Two outputs of one id come only from a hand-edited file; removing that id
    // must not leave the project without an output.
    Project twins = threeOutputs();
    twins.outputs = {OutputDefinition(uuid(1), QStringLiteral("A")), OutputDefinition(uuid(1), QStringLiteral("B"))};
    const Project twinsBefore = twins;
    // canRemoveOutput() says yes because there are two entries, yet removing the id would take
    // both. removeOutput() therefore has to look at what would remain and may do nothing despite
    // this answer.
    EXPECT_TRUE(twins.canRemoveOutput());
    twins.removeOutput(uuid(1));
    EXPECT_EQ(twins, twinsBefore);
}

TEST(OutputEditingTest, SurfaceEditsReachOnlyTheNamedOutput)
{
    Project project = threeOutputs();
    // The callback edits the surface in place. The function passed to apply() supplies ids for
    // segments, and the fixed uuid(20) makes the second segment recognisable below.
    project.updateSurface(uuid(2), [](OutputSurface& surface) {
        surface.apply(SurfaceTemplate::twoByOne, OutputSurface::defaultDeviceSize, [] { return uuid(20); });
    });
    EXPECT_EQ(project.outputs[1].surface.kind, SurfaceKind::videoWall);
    EXPECT_EQ(project.outputs[1].surface.segments.at(1).id, uuid(20));
    EXPECT_TRUE(project.outputs[0].hasDefaultSurface());
    EXPECT_TRUE(project.outputs[2].hasDefaultSurface());
    // A video wall needs version 4, where default surfaces get by with 2.
    EXPECT_EQ(project.requiredSchemaVersion(), 4);

    Project unchanged = threeOutputs();
    // The callback would rename the segment of any surface it was given to uuid(9), so equality
    // shows that no output was touched.
    unchanged.updateSurface(uuid(9), [](OutputSurface& surface) { surface.makeSingle(uuid(9)); });
    EXPECT_EQ(unchanged, threeOutputs());
}

TEST(OutputEditingTest, CornerPinIsStoredOnTheNamedSegment)
{
    // This has to be a pin that gets stored: its corners form a proper quadrilateral and differ
    // from the identity. A crossed pin or the identity would leave no entry to look for.
    const CornerPin keystone{{0.1, 0.05}, {0.95, 0.0}, {1.0, 1.0}, {0.0, 0.9}};
    const ScreenIdentity beamer{QStringLiteral("U-B"), QStringLiteral("Beamer")};
    Project project = threeOutputs();
    // Gives the output two segments, with uuid(30) as the second, so that a pin wrongly stored on
    // the primary segment can be told from one stored on the named segment.
    project.updateSurface(uuid(3), [](OutputSurface& surface) {
        surface.apply(SurfaceTemplate::twoByOne, OutputSurface::defaultDeviceSize, [] { return uuid(30); });
    });

    project.setCornerPin(keystone, uuid(3), uuid(30), beamer);
    EXPECT_EQ(project.outputs[2].surface.segments[1].cornerPin(beamer), keystone);
    EXPECT_TRUE(project.outputs[2].surface.segments[0].calibrations.empty());

    project.setCornerPin(keystone, uuid(2), std::nullopt, beamer); // the primary segment
    EXPECT_EQ(project.outputs[1].primarySegment().cornerPin(beamer), keystone);

    // Taken after the successful edits. The first call below names an unknown output, the second a
    // known output with an unknown segment; neither may fall back to the primary segment, which
    // only an absent segment id selects.
    const Project before = project;
    project.setCornerPin(keystone, uuid(9), std::nullopt, beamer);
    project.setCornerPin(keystone, uuid(3), uuid(99), beamer);
    EXPECT_EQ(project, before);
}

} // namespace
} // namespace vorlane
