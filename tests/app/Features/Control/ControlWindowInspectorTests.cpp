/*
 * Builds a whole ControlWindow over an in-memory project and checks how the cue list, the
 * inspector and the undo stack work together. A selection in the list fills the inspector, an edit
 * there changes the project, and list and inspector then follow the project, also after an undo. A
 * second test shows the window for real, because it measures whether a label has enough room.
 * Settings live in a temporary folder, so the user's own are neither read nor changed.
 */
#include "Features/Control/ControlWindow.h"

#include "App/DocumentController.h"
#include "Features/CueList/CueListPanel.h"
#include "Features/Inspector/InspectorGeneralTab.h"
#include "Features/Inspector/InspectorPanel.h"
#include "Features/Inspector/InspectorTab.h"
#include "Features/Inspector/InspectorTimingTab.h"
#include "Playback/CueEngine.h"
#include "System/SettingsHub.h"
#include "System/SettingsStore.h"
#include "UI/PanelHeader.h"
#include "support/ManualScheduler.h"
#include "support/QtPrinters.h"
#include "support/RecordingAudioOutput.h"

#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace vorlane {
namespace {

TEST(ControlWindowInspectorTest, TheListsSelectionIsInspectedAndEditsShowInTheListAndUndo)
{
    QTemporaryDir folder;
    QSettingsStore store(folder.filePath(QStringLiteral("Vorlane.conf")));
    SettingsHub settings(store);
    test::ManualScheduler scheduler;
    test::RecordingAudioOutput audio;
    CueEngine engine(scheduler, scheduler, audio, {});
    ProjectDocument document;
    for (const char* number : {"1", "2", "3"}) {
        document.project.cues.emplace_back(QUuid::createUuid(), QString::fromLatin1(number), std::nullopt, std::nullopt);
    }
    // The document is moved away here, so the tests read cues through project.project() from now
    // on.
    OpenProject project(std::move(document), std::nullopt, QStringLiteral("Unbenannt"), scheduler);
    ControlWindow window(project, engine, settings);
    InspectorPanel* inspector = window.inspector();
    CueListPanel* list = window.cueList();
    EXPECT_TRUE(inspector->showsEmptyState());

    const QUuid second = project.project().cues[1].id;
    list->setSelection({second});
    EXPECT_EQ(inspector->header()->count(), 1);
    EXPECT_EQ(inspector->selectedCues().primary(), project.project().cues[1].id);

    // setText() would not emit textEdited, which QLineEdit keeps for input by the user, so the
    // signal is emitted by hand to stand for typing.
    Q_EMIT inspector->generalTab()->nameField()->textEdited(QStringLiteral("Auftritt"));
    EXPECT_EQ(project.project().cues[1].name, QStringLiteral("Auftritt"));
    // The list follows the edit; the row stays selected and inspected.
    EXPECT_EQ(list->selection(), QSet<QUuid>{second});
    EXPECT_EQ(inspector->header()->count(), 1);

    // One step back has to restore the empty name and also refresh the field, though nobody
    // touched the inspector.
    project.undo().stack().undo();
    EXPECT_EQ(project.project().cues[1].name, QString());
    EXPECT_EQ(inspector->generalTab()->nameField()->text(), QString());

    list->setSelection({});
    EXPECT_TRUE(inspector->showsEmptyState());
}

TEST(ControlWindowInspectorTest, TheScheduleSaysDailyInFullAtTheDefaultSize)
{
    QTemporaryDir folder;
    QSettingsStore store(folder.filePath(QStringLiteral("Vorlane.conf")));
    SettingsHub settings(store);
    // Written before the window is built, so the inspector finds the timing tab chosen when it
    // first reads the setting.
    settings.setValue(QString::fromLatin1(InspectorTabSetting::key), QStringLiteral("timing"));
    test::ManualScheduler scheduler;
    test::RecordingAudioOutput audio;
    CueEngine engine(scheduler, scheduler, audio, {});
    ProjectDocument document;
    Cue cue(QUuid::createUuid(), QStringLiteral("1"), std::nullopt, std::nullopt);
    cue.schedule = CueSchedule(14 * 60, {}); // no day chosen: every day
    document.project.cues.push_back(cue);
    OpenProject project(std::move(document), std::nullopt, QStringLiteral("Unbenannt"), scheduler);
    ControlWindow window(project, engine, settings);
    window.setVisible(true); // show() names the window's compiled show
    window.activateWindow();
    // The label is measured below, and its layout and visible region count only once the window is
    // really on screen.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Stops the test at any other size, since the question is whether the label fits at the
    // default one.
    ASSERT_EQ(window.size(), QSize(1400, 860));
    window.cueList()->setSelection({cue.id});

    QLabel* daily = nullptr;
    // findChildren also returns hidden labels, so the visibility check is needed to pick the one
    // the user sees.
    for (QLabel* label : window.inspector()->timingTab()->findChildren<QLabel*>()) {
        if (label->text() == QStringLiteral("täglich") && label->isVisible()) {
            daily = label;
        }
    }
    ASSERT_NE(daily, nullptr);
    // At least the width of its size hint means the word is not squeezed.
    EXPECT_GE(daily->width(), daily->sizeHint().width());
    // The visible region shrinks when a parent clips the label or a sibling covers it, which the
    // width alone would not reveal.
    EXPECT_EQ(daily->visibleRegion(), QRegion(daily->rect()));
}

} // namespace
} // namespace vorlane
