/*
 * Checks the actions behind the playback menu: their order and shortcuts, when they are enabled,
 * and what they do to the engine. Most tests trigger an action and then ask the engine for the
 * result, or change the engine or the settings and see the action follow without being told. The
 * mode and schedule switches are settings shared through one hub, and the last test covers how
 * their raw stored values are read.
 */
#include "Features/Transport/TransportCommands.h"

#include "App/DocumentController.h"
#include "Features/Control/ControlWindow.h"
#include "Features/Transport/TransportSettings.h"
#include "Playback/CueEngine.h"
#include "System/SettingsHub.h"
#include "System/SettingsStore.h"
#include "support/ManualScheduler.h"
#include "support/QtPrinters.h"
#include "support/RecordingAudioOutput.h"
#include "support/ShowBuilder.h"

#include <QAction>
#include <QMenu>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vorlane {
namespace {

// The constructor builds the show but does not load it, so that a test can begin with an empty
// engine and load the show when it needs one. Cue A stands outside the group, which keeps the
// first GO free of a loop.
class TransportCommandsTest : public ::testing::Test {
protected:
    TransportCommandsTest()
    {
        show.sound("A");
        show.sound("Loop 1");
        show.sound("Loop 2");
        show.group("Schleife", "Loop 1", "Loop 2");
    }

    QTemporaryDir folder;
    QSettingsStore store{folder.filePath(QStringLiteral("Vorlane.conf"))};
    SettingsHub settings{store};
    test::ShowBuilder show;
    test::ManualScheduler scheduler;
    test::RecordingAudioOutput audio;
    CueEngine engine{scheduler, scheduler, audio, {}};
    // Collects the ids passed to the open callback, so no window needs to be opened for them.
    QStringList opened;
    // Keeps to the end of the members because it is built on the engine and settings above and
    // calls back into the list of opened ids.
    TransportCommands commands{engine, settings, [this](const QString& id) { opened.append(id); }};
};

TEST_F(TransportCommandsTest, TheMenuListsItsItemsInOrder)
{
    QWidget parent;
    QMenu* menu = commands.makeMenu(&parent);
    EXPECT_EQ(menu->title(), QStringLiteral("&Wiedergabe"));
    QStringList titles;
    for (const QAction* action : menu->actions()) {
        // Separators have no text of their own to compare, so each is written as a dash and its
        // place in the menu is checked as well.
        titles.append(action->isSeparator() ? QStringLiteral("—") : action->text());
    }
    EXPECT_EQ(titles,
        QStringList({QStringLiteral("GO (Leertaste)"), QStringLiteral("Pause (P)"), QStringLiteral("Loop beenden (L)"),
            QStringLiteral("Loop nach aktuellem Cue beenden (Umschalt+L)"), QStringLiteral("Stopp alle"),
            QStringLiteral("Black alle (B)"), QStringLiteral("—"), QStringLiteral("Wiedergabe beenden"),
            QStringLiteral("—"), QStringLiteral("Messe-Modus"), QStringLiteral("Zeitplan aktiv"), QStringLiteral("—"),
            QStringLiteral("Fernsteuerung …")}));
    EXPECT_EQ(commands.emergencyStop()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Period));
    // Application-wide, so the shortcut works whichever of the program's windows has the focus.
    EXPECT_EQ(commands.emergencyStop()->shortcutContext(), Qt::ApplicationShortcut);
    EXPECT_EQ(commands.tradeShowMode()->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M));
    EXPECT_EQ(commands.tradeShowMode()->shortcutContext(), Qt::ApplicationShortcut);
    EXPECT_EQ(commands.scheduleActive()->toolTip(), QStringLiteral("Cues mit Uhrzeit starten auch außerhalb des Messe-Modus"));
    commands.remote()->trigger();
    EXPECT_EQ(opened, QStringList{QStringLiteral("remote")});
}

TEST_F(TransportCommandsTest, ItemsAreEnabledByWhatTheEngineCanDo)
{
    // No show is loaded yet, so there is nothing to start, pause or end. Stop, black and emergency
    // stop are enabled even then.
    EXPECT_FALSE(commands.go()->isEnabled());
    EXPECT_FALSE(commands.pause()->isEnabled());
    EXPECT_FALSE(commands.endLoop()->isEnabled());
    EXPECT_TRUE(commands.stopAll()->isEnabled());
    EXPECT_TRUE(commands.blackAll()->isEnabled());
    EXPECT_TRUE(commands.emergencyStop()->isEnabled());

    // Loading goes straight to the engine; the actions have to notice it by themselves.
    engine.load(show.show(), std::nullopt);
    EXPECT_TRUE(commands.go()->isEnabled());
    commands.go()->trigger();
    EXPECT_TRUE(commands.pause()->isEnabled());
    // The same action pauses and resumes, and its text names what the next trigger will do.
    commands.pause()->trigger();
    EXPECT_TRUE(engine.isPaused());
    EXPECT_EQ(commands.pause()->text(), QStringLiteral("Fortsetzen (P)"));
    commands.pause()->trigger();
    EXPECT_FALSE(engine.isPaused());
    EXPECT_EQ(commands.pause()->text(), QStringLiteral("Pause (P)"));

    // Loop 1 belongs to the group, so both ways of ending the loop become available.
    engine.start(test::testID("Loop 1"));
    EXPECT_TRUE(commands.endLoop()->isEnabled());
    EXPECT_TRUE(commands.endLoopAfterCue()->isEnabled());
    commands.endLoopAfterCue()->trigger();
    EXPECT_EQ(engine.loopEnding(test::testID("Schleife")), LoopEnding::afterCue);
    // The later choice wins: ending after the pass replaces the ending after the cue that was set
    // just before.
    commands.endLoop()->trigger();
    EXPECT_EQ(engine.loopEnding(test::testID("Schleife")), LoopEnding::afterPass);

    commands.blackAll()->trigger();
    EXPECT_TRUE(engine.isBlack());
    commands.emergencyStop()->trigger();
    EXPECT_TRUE(engine.running().empty());
}

TEST_F(TransportCommandsTest, TheMenuActsOnTheEnginesShowAndNeverClaims)
{
    ProjectDocument document;
    document.project.cues.push_back(Cue(QUuid::createUuid(), QStringLiteral("1"), std::nullopt, std::nullopt));
    OpenProject first(document, std::nullopt, QStringLiteral("Erstes"), scheduler);
    OpenProject second(document, std::nullopt, QStringLiteral("Zweites"), scheduler);
    // The first window made holds the engine. The second is brought to the front to show that
    // neither its creation nor its activation hands the menu's commands over to it.
    ControlWindow owner(first, engine, settings);
    ControlWindow other(second, engine, settings);
    other.activateWindow();
    commands.go()->trigger();
    commands.stopAll()->trigger();
    commands.blackAll()->trigger();
    EXPECT_TRUE(owner.ownsEngine());
    // Compares addresses, so the engine must hold the owner's own show object and not merely an
    // equal one.
    EXPECT_EQ(&engine.show(), &owner.show());
}

TEST_F(TransportCommandsTest, TheTogglesWriteTheSharedSettingsAndFollowThem)
{
    // Tested in both directions: triggering the action writes the setting, and a value set from
    // elsewhere changes the check mark.
    commands.tradeShowMode()->trigger();
    EXPECT_TRUE(TransportSettings::isTradeShowMode(settings));
    settings.setValue(TransportSettings::tradeShowModeKey, false);
    EXPECT_FALSE(commands.tradeShowMode()->isChecked());
    commands.scheduleActive()->trigger();
    EXPECT_TRUE(TransportSettings::isScheduleActive(settings));
    settings.setValue(TransportSettings::scheduleActiveKey, false);
    EXPECT_FALSE(commands.scheduleActive()->isChecked());
}

TEST_F(TransportCommandsTest, TheScheduleIsEnabledInTradeFairModeOrWithTheSchedule)
{
    // An empty QVariant stands for a key that is not stored at all.
    struct Case {
        QVariant tradeShow;
        QVariant schedule;
        bool enabled;
    };
    // Either switch is enough. Of the stored strings, \"true\" counts as on, while \"ja\" and
    // \"1\" do not.
    const Case cases[] = {
        {{}, {}, false},
        {true, false, true},
        {false, true, true},
        {false, false, false},
        {QStringLiteral("true"), {}, true},
        {QStringLiteral("ja"), QStringLiteral("1"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tradeShow.toString().toStdString() + " / " + c.schedule.toString().toStdString());
        // Both keys are cleared first, since a value left by the case before would otherwise stand
        // in for an absent one.
        store.remove(TransportSettings::tradeShowModeKey);
        store.remove(TransportSettings::scheduleActiveKey);
        if (c.tradeShow.isValid()) {
            // Written to the store rather than through the hub, so that the value is read as it
            // might lie in the settings file.
            store.setValue(TransportSettings::tradeShowModeKey, c.tradeShow);
        }
        if (c.schedule.isValid()) {
            store.setValue(TransportSettings::scheduleActiveKey, c.schedule);
        }
        EXPECT_EQ(TransportSettings::isScheduleEnabled(settings), c.enabled);
    }
}

} // namespace
} // namespace vorlane
