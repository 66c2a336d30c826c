#pragma once

#include "App/DocumentController.h"
#include "Features/Inspector/InspectorPanel.h"
#include "Features/Inspector/InspectorTab.h"
#include "System/SettingsHub.h"
#include "System/SettingsStore.h"
#include "UI/DurationField.h"
#include "support/EditingProjects.h"
#include "support/ManualClock.h"

#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace vorlane::test {

// Types into a duration field as an operator does and commits with Return.
inline void typeIntoDurationField(DurationField* field, const QString& text)
{
    auto* edit = field->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

// An inspector panel of the usual width over an untitled project, showing the
// tab its test is about.
class InspectorTabFixture : public ::testing::Test {
protected:
    void open(Project shown, InspectorTab tab)
    {
        ProjectDocument document;
        document.project = std::move(shown);
        project = std::make_unique<OpenProject>(std::move(document), std::nullopt, QStringLiteral("Unbenannt"), clock);
        InspectorTabSetting::write(hub, tab);
        panel = std::make_unique<InspectorPanel>(*project, hub, nullptr, false);
        panel->resize(380, 640);
    }

    const Cue& cue(int n) const { return *project->project().cue(uuid(n)); }

    QTemporaryDir folder;
    QSettingsStore store{folder.filePath(QStringLiteral("Vorlane.conf"))};
    SettingsHub hub{store};
    ManualClock clock;
    std::unique_ptr<OpenProject> project;
    std::unique_ptr<InspectorPanel> panel;
};

} // namespace vorlane::test
