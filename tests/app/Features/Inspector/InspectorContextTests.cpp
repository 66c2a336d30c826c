/*
 * Checks the logic behind the inspector without building a widget. Selected row ids are resolved
 * against a project into an InspectorSelection; an edit and that selection give the target cues;
 * applying the edit changes those cues and hands the whole project to a writer function. The
 * binding and the row model, which supply values for display, are tested at the end. Most tests
 * start from a fresh inspectorProject(), where cue 1 stands first and is primary whenever it is
 * selected.
 */
#include "Features/Inspector/InspectorContext.h"

#include "support/EditingProjects.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace vorlane {
namespace {

using Kind = Medium::Kind;
using test::uuid;

// Media 10 (image), 11 (video), 12 (sound); cues 1 … 6: 1 image, 2 video,
// 3 sound, 4 a control cue, 5 a missing medium, 6 image; group 20 holds 2 … 3.
Project inspectorProject()
{
    Project project;
    project.media = {test::medium(10, Kind::image), test::medium(11, Kind::video), test::medium(12, Kind::audio)};
    // Cue 4 is made without a medium, while cue 5 names medium 99, which is not in the list above.
    // Both end up without a kind, for different reasons.
    project.cues = {test::cue(1, 10), test::cue(2, 11), test::cue(3, 12), test::cue(4), test::cue(5, 99),
        test::cue(6, 10)};
    // Index 3 is cue 4. The action is what makes it a control cue.
    project.cues[3].action = CueAction{FadeAction{uuid(2)}};
    project.groups = {test::group(20, 2, 3)};
    return project;
}

// Turns ids back into the short test numbers and keeps their order, so that a failed comparison
// prints readable values.
std::vector<int> selectedNumbers(const InspectorSelection& selection)
{
    std::vector<int> numbers;
    for (const QUuid& id : selection.cueIDs) {
        numbers.push_back(test::number(id));
    }
    return numbers;
}

struct SelectionCase {
    const char* name;
    QSet<QUuid> selection;
    std::vector<int> cues; // in list order; the first is primary
    // Runs parallel to cues: a cue without a medium that can be found still has its entry, an
    // empty one.
    SelectedKinds kinds;
};

// A group header is replaced by its cues, ids that no longer exist drop out, and what is left
// follows the cue list. With 20 and 1 selected the result is 1, 2, 3: the header adds no entry of
// its own.
TEST(InspectorSelectionTest, SelectedRowsStandForTheirCuesInListOrder)
{
    const Project project = inspectorProject();
    const SelectionCase cases[] = {
        {"nothing", {}, {}, {}},
        {"cues picked out of order", test::ids({6, 1}), {1, 6}, {Kind::image, Kind::image}},
        {"a group header", test::ids({20}), {2, 3}, {Kind::video, Kind::audio}},
        {"a group header and a cue before it", test::ids({20, 1}), {1, 2, 3}, {Kind::image, Kind::video, Kind::audio}},
        {"a control cue and a missing medium", test::ids({4, 5}), {4, 5}, {std::nullopt, std::nullopt}},
        {"ids that are gone", test::ids({77, 78}), {}, {}},
        {"a gone id beside a cue", test::ids({77, 3}), {3}, {Kind::audio}},
    };
    for (const SelectionCase& item : cases) {
        SCOPED_TRACE(item.name);
        const InspectorSelection selection = inspectorSelection(project, item.selection);
        EXPECT_EQ(selectedNumbers(selection), item.cues);
        EXPECT_EQ(selection.kinds, item.kinds);
        EXPECT_EQ(selection.isEmpty(), item.cues.empty());
    }
    // One sound is enough, even behind an image that is primary. An image with a control cue and a
    // missing medium is not sound.
    EXPECT_TRUE(inspectorSelection(project, test::ids({1, 3})).isSound());
    EXPECT_FALSE(inspectorSelection(project, test::ids({1, 4, 5})).isSound());
}

TEST(InspectorSelectionTest, ACueIdThatAppearsTwiceIsOneSelectedCue)
{
    Project project = inspectorProject();
    project.cues.push_back(test::cue(1, 12)); // a damaged file: the id again, with a sound
    // The first cue with the id counts: the kind is image, from the cue at the front, and not
    // audio from the one added at the end.
    const InspectorSelection selection = inspectorSelection(project, test::ids({1}));
    EXPECT_EQ(selectedNumbers(selection), std::vector<int>{1});
    EXPECT_EQ(selection.kinds, SelectedKinds{Kind::image});
}

struct RoutingCase {
    const char* name;
    CueEdit edit;
    // False means that the edit reaches the primary cue alone.
    bool reachesAll;
};

TEST(InspectorRoutingTest, OneCueEditsReachThePrimaryCueAndTheOthersEverySelectedCue)
{
    const Project project = inspectorProject();
    // The list order makes this 1, 2, 3 with cue 1 primary, whatever order the ids are given in.
    const InspectorSelection selection = inspectorSelection(project, test::ids({3, 1, 2}));
    const RoutingCase cases[] = {
        {"number", {CueEdit::Number{QStringLiteral("7")}}, false},
        {"name", {CueEdit::Name{QStringLiteral("Intro")}}, false},
        {"action", {CueEdit::Action{CueAction{StopAction{}}}}, false},
        {"medium", {CueEdit::Medium{uuid(11)}}, false},
        {"schedule", {CueEdit::Schedule{std::nullopt}}, false},
        {"in point", {CueEdit::InPoint{1.0}}, false},
        {"out point", {CueEdit::OutPoint{2.0}}, false},
        {"notes", {CueEdit::Notes{QStringLiteral("leise")}}, true},
        {"colour", {CueEdit::Color{RGBAColor::black}}, true},
        {"volume", {CueEdit::Volume{0.5}}, true},
        {"fade in", {CueEdit::FadeIn{1.0}}, true},
        {"fade out", {CueEdit::FadeOut{1.0}}, true},
        {"mute", {CueEdit::Muted{true}}, true},
        {"reset trim", {CueEdit::ResetTrim{}}, true},
    };
    for (const RoutingCase& item : cases) {
        SCOPED_TRACE(item.name);
        EXPECT_EQ(inspectorEditTargets(item.edit, selection), item.reachesAll ? test::ids({1, 2, 3}) : test::ids({1}));
    }
    // With nothing selected there is no primary cue to take, and the targets have to come back
    // empty.
    EXPECT_TRUE(inspectorEditTargets(CueEdit{CueEdit::Notes{}}, InspectorSelection{}).isEmpty());
}

class InspectorApplyTest : public ::testing::Test {
protected:
    // Plays the part of the document's owner: it puts the changed project in place and counts the
    // call. The function holds on to the fixture, so it must not outlive the test.
    std::function<void(Project)> write()
    {
        return [this](Project changed) {
            document.project = std::move(changed);
            ++writes;
        };
    }

    ProjectDocument document = [] {
        ProjectDocument made;
        made.project = inspectorProject();
        return made;
    }();
    int writes = 0;
};

TEST_F(InspectorApplyTest, AnEditIsAppliedToItsTargetsAndWrittenBackOnce)
{
    // Resolves to cues 1, 2 and 3 with cue 1 primary. The name below therefore changes one cue and
    // the note changes three.
    const InspectorSelection selection = inspectorSelection(document.project, test::ids({20, 1}));
    applyInspectorEdit(document, write(), CueEdit{CueEdit::Name{QStringLiteral("Intro")}}, selection, std::nullopt, nullptr);
    applyInspectorEdit(document, write(), CueEdit{CueEdit::Notes{QStringLiteral("leise")}}, selection, std::nullopt, nullptr);
    // Two edits, two writes: the note reaches three cues but is written back in one go.
    EXPECT_EQ(writes, 2);
    const std::vector<Cue>& cues = document.project.cues;
    EXPECT_EQ(cues[0].name, QStringLiteral("Intro"));
    EXPECT_EQ(cues[1].name, QString());
    for (int i : {0, 1, 2}) {
        EXPECT_EQ(cues[std::size_t(i)].notes, QStringLiteral("leise")) << i;
    }
    EXPECT_EQ(cues[3].notes, QString());
}

TEST_F(InspectorApplyTest, AStaleSelectionChangesNothing)
{
    // No cue has the number 77, so the selection is empty. The writer is then not called at all,
    // not even with an unchanged project.
    const InspectorSelection selection = inspectorSelection(document.project, test::ids({77}));
    const Project before = document.project;
    applyInspectorEdit(document, write(), CueEdit{CueEdit::Notes{QStringLiteral("x")}}, selection, std::nullopt, nullptr);
    EXPECT_EQ(writes, 0);
    EXPECT_EQ(document.project, before);
}

TEST(InspectorContextTest, ABindingReadsItsValueAndSendsTheEditMadeOfAWrite)
{
    std::vector<CueEdit> edits;
    InspectorContext context;
    context.onEdit = [&edits](const CueEdit& edit) { edits.push_back(edit); };
    // The function turns a written value into an edit. Setting 4.0 calls it and passes Wait{4.0}
    // to onEdit; the binding does not touch a project itself.
    const Binding<double> wait = context.binding(2.5, [](double seconds) { return CueEdit::Wait{seconds}; });
    EXPECT_EQ(wait.get(), 2.5);
    wait.set(4.0);
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(edits[0], CueEdit{CueEdit::Wait{4.0}});
}

TEST(InspectorContextTest, TheRowModelOfTheInspectorCarriesNoPlaybackState)
{
    ProjectDocument document;
    document.project = inspectorProject();
    // Cue 5 names a medium that does not exist, so the model has no medium and shows the missing
    // text as its name.
    const CueRowModel missing = inspectorRowModel(document, uuid(5), std::nullopt, nullptr);
    EXPECT_FALSE(missing.medium.has_value());
    EXPECT_TRUE(missing.isMissing());
    EXPECT_EQ(missing.displayName(), QStringLiteral("Medium fehlt"));
    // Cue 2 lies in group 20, which sets what follows it. Status and bracket stay empty even for a
    // cue in a group.
    const CueRowModel grouped = inspectorRowModel(document, uuid(2), std::nullopt, nullptr);
    EXPECT_TRUE(grouped.followIsSetByGroup);
    EXPECT_FALSE(grouped.status.has_value());
    EXPECT_FALSE(grouped.bracket.has_value());
    const CueRowModel control = inspectorRowModel(document, uuid(4), std::nullopt, nullptr);
    EXPECT_TRUE(control.actionTitle.has_value());
}

} // namespace
} // namespace vorlane
