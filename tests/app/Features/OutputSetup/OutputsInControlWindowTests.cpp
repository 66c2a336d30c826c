/*
 * Checks the outputs column and the setup sheet inside a real control window, where clicks have to
 * reach the shared settings, the project and the window manager. Each test builds a window on the
 * fixture's shared objects, acts through its widgets and then looks at those objects.
 */
#include "Features/Control/ControlWindow.h"

#include "App/DocumentController.h"
#include "Features/Control/ControlSettings.h"
#include "Features/OutputSetup/OutputSetupSheet.h"
#include "Features/OutputSetup/OutputsColumn.h"
#include "ControlWindowOutputsFixture.h"
#include "OutputsFixture.h"
#include "System/SettingsHub.h"
#include "System/SettingsStore.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace vorlane {
namespace {

using OutputsInControlWindowTest = test::ControlWindowOutputsFixture;

TEST_F(OutputsInControlWindowTest, TheCollapsedFlagLivesInTheSettings)
{
    ControlWindow window(project, engine, hub, services());
    OutputsColumn* column = window.outputsColumn();
    ASSERT_NE(column, nullptr);
    EXPECT_FALSE(column->isCollapsed());
    // The column only asks to be collapsed; the window has to store the flag and apply it to the
    // column and its slot.
    column->collapseButton()->click();
    EXPECT_TRUE(hub.value(ControlPanels::outputsColumnCollapsedKey).toBool());
    EXPECT_TRUE(column->isCollapsed());
    EXPECT_EQ(window.outputsSlot()->width(), OutputsColumn::collapsedWidth);

    // A second window on the same settings starts collapsed, so the flag does not live in the
    // first window.
    ControlWindow second(project, engine, hub, services());
    EXPECT_TRUE(second.outputsColumn()->isCollapsed());
}

TEST_F(OutputsInControlWindowTest, OpensTheSheetOnItsProject)
{
    ControlWindow window(project, engine, hub, services());
    window.openOutputSetup();
    auto* sheet = qobject_cast<OutputSetupSheet*>(window.outputSetup());
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(manager->isOutputSetupOpen());
    sheet->addOutput();
    // The new output is in the project before Done is clicked.
    EXPECT_EQ(project.project().outputs.size(), 2U);
    sheet->doneButton()->click();
    // Closing may take a few turns of the event loop, so the test waits before checking that the
    // manager was told.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.showsOutputSetup(); }));
    EXPECT_FALSE(manager->isOutputSetupOpen());
}

} // namespace
} // namespace vorlane
