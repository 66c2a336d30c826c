/*
 * Checks the facts that a CueRowModel carries for one list row and the texts, symbols and colours
 * shown for them. Most tests change a Project, make a model from it with makeCueRowModel() and
 * compare it with written-out values. The last test uses CueRowModelBuilder, which serves a whole
 * list, and compares it with the answers of the Project's own methods. A model shows the project
 * as it was when the model was made, so it has to be made after the change under test.
 */
#include "Features/CueList/CueRowModel.h"

#include "UI/Theme.h"
#include "support/EditingProjects.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace vorlane {
namespace {

using test::uuid;

TEST(CueStatusTest, EveryStatusHasItsSymbolColourAndHelp)
{
    struct Case {
        CueStatus status;
        const char* symbol;
        QColor color;
        const char* help;
    };
    const Case cases[] = {
        {CueStatus::running, "play.fill", Theme::live(), "Läuft"},
        {CueStatus::paused, "pause.fill", Theme::warning(), "Pausiert"},
        {CueStatus::playhead, "play", Theme::playhead(), "Als Nächstes (Abspielkopf)"},
        {CueStatus::waiting, "hourglass", Theme::highlight(), "Wartet"},
        {CueStatus::loading, "arrow.down.circle", Theme::highlight(), "Lädt – erscheint, sobald die Seite fertig ist"},
        {CueStatus::missing, "exclamationmark.triangle.fill", Theme::critical(), "Medium fehlt"},
    };
    // A status added to allCueStatuses without a row here makes the counts differ and stops the
    // test, so none can go without a symbol, colour and help.
    ASSERT_EQ(std::size(cases), allCueStatuses.size());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.symbol);
        EXPECT_EQ(symbolName(c.status), QString::fromUtf8(c.symbol));
        EXPECT_EQ(color(c.status), c.color);
        EXPECT_EQ(help(c.status), QString::fromUtf8(c.help));
    }
}

// A project with an image, a sound, a fade aimed at the image cue and a stop
// aimed at nothing, a cue whose medium is gone, and a group of cues 6 … 8.
class CueRowModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        project = test::withCues({1, 2, 3, 4, 5, 6, 7, 8});
        project.media = {test::medium(10, Medium::Kind::image, QStringLiteral("Bild.png")),
            test::medium(11, Medium::Kind::audio, QStringLiteral("Ton.wav"))};
        project.cues[0].mediumID = uuid(10);
        project.cues[1].mediumID = uuid(11);
        // The target, cue 1, exists, so this fade has no missing target. Its fade time of 2.0 is
        // what the model later gives as its duration.
        project.cues[2].action = CueAction{FadeAction{uuid(1), 0.5, std::nullopt, 2.0, false}};
        project.cues[3].action = CueAction{StopAction{}};
        // No medium has the id 99. Naming a medium that is gone is not the same as naming none:
        // cues 6 … 8 name none and do not count as missing.
        project.cues[4].mediumID = uuid(99);
        project.groups = {test::group(20, 6, 8)};
    }

    // Makes a new model on each call, so a test may change the project between two calls. The cue
    // is dereferenced unchecked, so n must be one of 1 … 8.
    CueRowModel model(int n) const { return makeCueRowModel(project, *project.cue(uuid(n)), std::nullopt); }

    Project project;
};

TEST(CueRowModelDisplayNameTest, TakesNameThenActionThenMediumThenFallbacks)
{
    struct Case {
        const char* name;
        std::optional<const char*> actionTitle;
        bool namesMedium;
        bool mediumPresent;
        const char* shown;
    };
    // Each source counts only when those before it are empty. With neither name nor action, what
    // the cue refers to decides: no medium at all gives "Steuer-Cue", a named medium that is not
    // there gives "Medium fehlt".
    const Case cases[] = {
        {"Intro", "Stopp Cue 3", true, true, "Intro"},
        {"", "Stopp Cue 3", true, true, "Stopp Cue 3"},
        {"", std::nullopt, true, true, "Bild.png"},
        {"", std::nullopt, false, false, "Steuer-Cue"},
        {"", std::nullopt, true, false, "Medium fehlt"},
        {" ", std::nullopt, true, false, " "}, // a name of blanks is a name
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        // The id in the cue and the medium in the row are set separately, so that a cue can name a
        // medium which the row does not have.
        CueRowModel row{Cue(uuid(1), QStringLiteral("1"), c.namesMedium ? std::optional(uuid(10)) : std::nullopt,
            std::nullopt)};
        row.cue.name = QString::fromUtf8(c.name);
        if (c.actionTitle) {
            row.actionTitle = QString::fromUtf8(*c.actionTitle);
        }
        if (c.mediumPresent) {
            row.medium = test::medium(10, Medium::Kind::image, QStringLiteral("Bild.png"));
        }
        EXPECT_EQ(row.displayName(), QString::fromUtf8(c.shown));
    }
}

TEST_F(CueRowModelTest, ControlCuesAreTitledByTheirAction)
{
    const CueRowModel fade = model(3);
    ASSERT_TRUE(fade.actionTitle);
    EXPECT_EQ(fade.displayName(), *fade.actionTitle);
    EXPECT_TRUE(fade.displayName().startsWith(QStringLiteral("Fade"))) << fade.displayName().toStdString();
    EXPECT_FALSE(model(1).actionTitle);
}

TEST_F(CueRowModelTest, MissingAudioAndGroupFactsComeFromTheProject)
{
    struct Case {
        int cue;
        bool isMissing;
        bool isAudio;
        // True only where the cue is followed by another one of its group: for cues 6 and 7 of 6 …
        // 8, but not for 8.
        bool followIsSetByGroup;
        // A missing target also makes the row missing, as cue 4 shows, but not the other way
        // round: cue 5 is missing because of its medium and has no target to miss.
        bool hasMissingTarget;
    };
    const Case cases[] = {
        {1, false, false, false, false},
        {2, false, true, false, false},
        {3, false, false, false, false},
        {4, true, false, false, true}, // a stop without target
        {5, true, false, false, false}, // its medium is gone
        {6, false, false, true, false},
        {7, false, false, true, false},
        {8, false, false, false, false}, // the group's last cue decides itself
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cue);
        const CueRowModel row = model(c.cue);
        EXPECT_EQ(row.isMissing(), c.isMissing);
        EXPECT_EQ(row.isAudio(), c.isAudio);
        EXPECT_EQ(row.followIsSetByGroup, c.followIsSetByGroup);
        EXPECT_EQ(row.hasMissingTarget, c.hasMissingTarget);
        EXPECT_EQ(row.outputs, project.outputs);
        EXPECT_FALSE(row.status);
        EXPECT_FALSE(row.player);
    }
    // A sound medium that is gone is no sound.
    project.media.erase(project.media.begin() + 1);
    // Cue 2 still names medium 11, but the kind is known only from the medium itself, so without
    // it the cue is missing and no longer a sound.
    EXPECT_FALSE(model(2).isAudio());
    EXPECT_TRUE(model(2).isMissing());
}

TEST_F(CueRowModelTest, DurationAndPostWaitFollowTheProjectsRules)
{
    project.cues[0].stillDuration = 7.5;
    EXPECT_EQ(model(1).duration, 7.5);
    EXPECT_EQ(model(2).duration, std::nullopt); // the sound's length is not known
    // The optional last argument supplies lengths that the project does not know. Without it the
    // same sound had no duration just above.
    const CueRowModel sound = makeCueRowModel(project, project.cues[1], std::nullopt, [](const Cue&) {
        return std::optional(12.0);
    });
    EXPECT_EQ(sound.duration, 12.0);
    EXPECT_EQ(model(3).duration, 2.0); // a fade lasts its fade time

    project.cues[0].followAction = FollowAction::continueWithNext;
    // Cue 6 gets the same follow action as cue 1, so its place in the group is the only thing that
    // can make the answers differ. Cue 2 keeps its default action and shows that the action is
    // needed too.
    project.cues[5].followAction = FollowAction::continueWithNext;
    EXPECT_TRUE(model(1).postWaitApplies);
    EXPECT_FALSE(model(6).postWaitApplies); // inside a group
    EXPECT_FALSE(model(2).postWaitApplies);

    // The bracket is handed in by the caller and must come out unchanged; the model does not work
    // it out from the groups.
    const GroupBracket last{GroupBracket::Last{uuid(20)}};
    EXPECT_EQ(makeCueRowModel(project, project.cues[7], last).bracket, last);
}

TEST_F(CueRowModelTest, TheBuilderOfAWholeListFollowsTheProjectsOwnRules)
{
    // Overlapping groups (a damaged file): the first group holding a cue decides.
    project.groups.push_back(test::group(21, 7, 8));
    // This puts cue 2 inside a group while it is set to start with the next one, so the group must
    // win and post-wait must not apply.
    project.groups.push_back(test::group(22, 2, 3));
    project.cues[1].followAction = FollowAction::continueWithNext;
    project.cues[6].action = CueAction{StopAction{StopAction::Output{project.outputs.front().id}}};
    // There is no cue 42, so this fade has a missing target, while the stop above aims at an
    // output that exists. Both outcomes are thus compared.
    project.cues[7].action = CueAction{FadeAction{uuid(42), 0.2, std::nullopt, 1.0, false}};
    // Made once and only after the last change to the project, so that it sees the same groups,
    // cues and media as the methods it is compared with.
    const CueRowModelBuilder builder(project);
    for (const Cue& cue : project.cues) {
        SCOPED_TRACE(test::number(cue.id));
        // The same 3.0 goes to the builder and to project.duration() as the known length, so the
        // two durations can be compared for each kind of cue.
        const CueRowModel row = builder.model(cue, std::nullopt, 3.0);
        EXPECT_EQ(row.followIsSetByGroup, project.followActionIsSetByGroup(cue));
        EXPECT_EQ(row.postWaitApplies, project.postWaitApplies(cue));
        EXPECT_EQ(row.hasMissingTarget, project.hasMissingTarget(cue));
        EXPECT_EQ(row.duration, project.duration(cue, 3.0));
        EXPECT_EQ(row.actionTitle.has_value(), cue.action.has_value());
        if (cue.action) {
            EXPECT_EQ(*row.actionTitle, title(project, *cue.action));
        }
    }
}

} // namespace
} // namespace vorlane
