#include "Features/Control/ControlWindow.h"

#include "App/DocumentController.h"
#include "Features/Inspector/InspectorGeneralTab.h"
#include "Features/Inspector/InspectorPanel.h"
#include "Playback/CueEngine.h"
#include "System/SettingsStore.h"
#include "UI/PanelHeader.h"
#include "support/ManualScheduler.h"
#include "support/QtPrinters.h"
#include "support/RecordingAudioOutput.h"

#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace vorlane {
namespace {

TEST(ControlWindowInspectorTest, TheListsSelectionIsInspectedAndEditsShowInTheListAndUndo)
{
    QTemporaryDir folder;
    QSettingsStore settings(folder.filePath(QStringLiteral("Vorlane.conf")));
    test::ManualScheduler scheduler;
    test::RecordingAudioOutput audio;
    CueEngine engine(scheduler, scheduler, audio, {});
    ProjectDocument document;
    for (const char* number : {"1", "2", "3"}) {
        document.project.cues.emplace_back(QUuid::createUuid(), QString::fromLatin1(number), std::nullopt, std::nullopt);
    }
    OpenProject project(std::move(document), std::nullopt, QStringLiteral("Unbenannt"), scheduler);
    ControlWindow window(project, engine, settings);
    InspectorPanel* inspector = window.inspector();
    QTreeWidget* list = window.cueList();
    EXPECT_TRUE(inspector->showsEmptyState());

    list->topLevelItem(1)->setSelected(true);
    EXPECT_EQ(inspector->header()->count(), 1);
    EXPECT_EQ(inspector->selectedCues().primary(), project.project().cues[1].id);

    Q_EMIT inspector->generalTab()->nameField()->textEdited(QStringLiteral("Auftritt"));
    EXPECT_EQ(project.project().cues[1].name, QStringLiteral("Auftritt"));
    EXPECT_EQ(list->topLevelItem(1)->text(2), QStringLiteral("Auftritt"));
    // The list is made anew; the row stays selected and inspected.
    EXPECT_TRUE(list->topLevelItem(1)->isSelected());
    EXPECT_EQ(inspector->header()->count(), 1);

    project.undo().stack().undo();
    EXPECT_EQ(project.project().cues[1].name, QString());
    EXPECT_EQ(inspector->generalTab()->nameField()->text(), QString());

    list->clearSelection();
    EXPECT_TRUE(inspector->showsEmptyState());
}

} // namespace
} // namespace vorlane
