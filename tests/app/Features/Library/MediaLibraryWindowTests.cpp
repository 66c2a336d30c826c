/*
 * Checks the library inside the real control window, where adding cues changes the project instead
 * of a recorded list. The selection made in the library panel also enables the cue list's action,
 * and triggering the panel's action appends cues that a single undo takes away again.
 */
#include "Features/Control/ControlWindow.h"

#include "App/DocumentController.h"
#include "Features/CueList/CueListPanel.h"
#include "Features/Library/MediaLibraryView.h"
#include "Features/Undo/ProjectUndo.h"
#include "Playback/CueEngine.h"
#include "System/SettingsHub.h"
#include "UI/ReorderableList.h"
#include "System/SettingsStore.h"
#include "support/EditingProjects.h"
#include "support/ManualScheduler.h"
#include "support/QtPrinters.h"
#include "support/RecordingAudioOutput.h"
#include "support/Utf8.h"

#include <QAction>
#include <QTemporaryDir>
#include <QUndoStack>

#include <gtest/gtest.h>

namespace vorlane {
namespace {

using test::u;
using test::uuid;

TEST(MediaLibraryWindowTest, AddsCuesAtTheEndInLibraryOrderAsOneUndoStep)
{
    QTemporaryDir folder;
    // Settings go to a file in the temporary folder, so the user's own stay untouched.
    QSettingsStore store{folder.filePath(QStringLiteral("Vorlane.conf"))};
    SettingsHub settings{store};
    test::ManualScheduler scheduler;
    test::RecordingAudioOutput audio;
    CueEngine engine{scheduler, scheduler, audio, {}};
    ProjectDocument document;
    // Starts with cue 11 in place, so that the end of the list differs from its beginning.
    document.project = test::withCues({11});
    document.project.media = {test::medium(1, Medium::Kind::image, u("A")),
        test::medium(2, Medium::Kind::image, u("B")), test::medium(3, Medium::Kind::video, u("C"))};
    OpenProject project(document, std::nullopt, u("Unbenannt"), scheduler);
    ControlWindow window(project, engine, settings);
    MediaLibraryView* panel = window.mediaPanel();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->list()->items().size(), 3);

    // Selected C first, then A: the cues still follow the library, A then C.
    EXPECT_FALSE(window.cueList()->addCuesAction()->isEnabled());
    panel->setSelection(test::ids({3}));
    panel->setSelection(test::ids({3, 1}));
    EXPECT_TRUE(window.cueList()->addCuesAction()->isEnabled()) << "the cue list works on the same selection";
    // Media 1 and 3 become cues behind cue 11, in library order, whatever order they were selected
    // in.
    panel->addCuesAction()->trigger();
    const std::vector<Cue>& cues = project.project().cues;
    ASSERT_EQ(cues.size(), 3U);
    EXPECT_EQ(cues[0].id, uuid(11));
    EXPECT_EQ(cues[1].mediumID, std::optional(uuid(1)));
    EXPECT_EQ(cues[2].mediumID, std::optional(uuid(3)));

    // Returns from three cues to one, so both additions were a single step.
    project.undo().stack().undo();
    EXPECT_EQ(project.project().cues.size(), 1U);
}

} // namespace
} // namespace vorlane
