/*
 * Drives the way from the cue list to the layer editor through a complete control window over an
 * open project. A signal of the cue list opens the editor, a menu entry adds a layer, an undo
 * takes it back, and the done button closes the editor. The project is the shared state, read
 * directly after the edit and after the undo.
 */
#include "Features/Control/ControlWindow.h"

#include "App/DocumentController.h"
#include "Features/CueList/CueListPanel.h"
#include "Features/LayerEditor/LayerEditorView.h"
#include "Playback/CueEngine.h"
#include "System/SettingsHub.h"
#include "System/SettingsStore.h"
#include "support/ManualScheduler.h"
#include "support/RecordingAudioOutput.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace vorlane {
namespace {

TEST(LayerEditorOpeningTest, TheCueListOpensTheEditorWhoseEditsAreUndoSteps)
{
    QTemporaryDir folder;
    QSettingsStore store(folder.filePath(QStringLiteral("Vorlane.conf")));
    SettingsHub settings(store);
    test::ManualScheduler scheduler;
    test::RecordingAudioOutput audio;
    CueEngine engine(scheduler, scheduler, audio, {});
    ProjectDocument document;
    document.project.cues.emplace_back(QUuid::createUuid(), QStringLiteral("1"), std::nullopt, std::nullopt);
    OpenProject project(std::move(document), std::nullopt, QStringLiteral("Unbenannt"), scheduler);
    ControlWindow window(project, engine, settings);
    const QUuid cueID = project.project().cues[0].id;

    Q_EMIT window.cueList()->layerEditorRequested(cueID);
    auto* editor = window.findChild<LayerEditorView*>();
    ASSERT_NE(editor, nullptr);
    QAction* text = nullptr;
    for (QAction* action : editor->addMenu()->actions()) {
        if (action->text() == QStringLiteral("Text")) {
            text = action;
        }
    }
    ASSERT_NE(text, nullptr);
    text->trigger();
    ASSERT_EQ(project.project().cues[0].layers.size(), 1u);

    // A single undo must take back the whole added layer, so adding has to be recorded as one step
    // on the project's stack.
    project.undo().stack().undo();
    EXPECT_TRUE(project.project().cues[0].layers.empty());

    editor->doneButton()->click();
    // The editor need not be gone when the click returns, so the event loop runs until the window
    // has no such child.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.findChild<LayerEditorView*>() == nullptr; }));
    EXPECT_EQ(window.cueList()->editingLayers(), std::nullopt);
}

} // namespace
} // namespace vorlane
