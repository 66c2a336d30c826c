/*
 * Checks the layers tab against a cue with three layers: its two counters have to follow the
 * project, and its button has to open one editor sheet. The fixture opens the project and selects
 * cue 1, so a test begins with the tab already filled. Changes are set on the project directly,
 * and the sheet is opened and cancelled without an edit.
 */
#include "Features/Inspector/InspectorLayersTab.h"

#include "App/DocumentController.h"
#include "Features/Inspector/InspectorPanel.h"
#include "System/SettingsHub.h"
#include "app/Features/Inspector/InspectorTabFixture.h"
#include "support/EditingProjects.h"
#include "support/ManualClock.h"
#include "support/QtPrinters.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace vorlane {
namespace {

using Kind = Medium::Kind;
using test::uuid;

// Cue 1 shows image 10 with three layers, the second entering with a fade.
Project layersProject()
{
    Project project;
    project.media = {test::medium(10, Kind::image)};
    project.cues = {test::cue(1, 10), test::cue(2, 10)};
    Layer moving = Layer::text(QStringLiteral("Willkommen"));
    // The one layer given an entrance here; it makes the animated count 1 out of 3.
    moving.animation.entrance = LayerAnimation::Entrance::fade;
    project.cues[0].layers = {Layer::logo(), moving, Layer::qrCode(QStringLiteral("https://example.com"))};
    return project;
}

class InspectorLayersTabTest : public test::InspectorTabFixture {
protected:
    InspectorLayersTabTest()
    {
        open(layersProject(), InspectorTab::layers);
        panel->setSelection(test::ids({1}));
    }

    InspectorLayersTab* tab() const { return panel->layersTab(); }

};

TEST_F(InspectorLayersTabTest, CountsLayersAndTheAnimatedOnesAsTheCueChanges)
{
    ASSERT_EQ(panel->shownTab(), InspectorTab::layers);
    EXPECT_FALSE(tab()->isHidden());
    EXPECT_EQ(tab()->layerCount()->text(), QStringLiteral("3"));
    EXPECT_EQ(tab()->animatedCount()->text(), QStringLiteral("1"));

    // What the layer editor does: the cue written back without its moving layer.
    Project changed = project->project();
    // Index 1 is the moving layer, so the counts fall from 3 to 2 and from 1 to 0.
    changed.cues[0].layers.erase(changed.cues[0].layers.begin() + 1);
    project->setProject(changed);
    EXPECT_EQ(tab()->layerCount()->text(), QStringLiteral("2"));
    EXPECT_EQ(tab()->animatedCount()->text(), QStringLiteral("0"));
}

TEST_F(InspectorLayersTabTest, TheButtonOpensTheEditorSheetUntilItIsClosed)
{
    const Project before = project->project();
    panel->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    QPushButton* edit = tab()->editButton();
    // Shown with its ampersand, not as a shortcut letter.
    EXPECT_EQ(edit->text(), QStringLiteral("Texte && Ebenen bearbeiten …"));
    EXPECT_FALSE(tab()->isEditing());

    edit->click();
    ASSERT_TRUE(tab()->isEditing());
    QDialog* sheet = tab()->sheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    // A second press while it is open opens no second sheet.
    edit->click();
    // The same pointer shows that the running sheet was kept and not replaced.
    EXPECT_EQ(tab()->sheet(), sheet);

    sheet->reject();
    EXPECT_FALSE(tab()->isEditing());
    // Editing ends at once with the rejection, but the dialog itself goes a little later in the
    // event loop, so the test has to wait for it.
    EXPECT_TRUE(QTest::qWaitFor([this] { return tab()->sheet() == nullptr; }));
    // Opening and cancelling the sheet leaves the project as it was.
    EXPECT_EQ(project->project(), before);
}

} // namespace
} // namespace vorlane
