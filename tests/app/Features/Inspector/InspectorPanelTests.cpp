/*
 * Tests the inspector panel as a whole: what it shows for a selection, which tab it settles on,
 * and how the general tab's fields, colour, medium menu and file import change the project. The
 * fixture owns the project and the settings; a test makes its own panels over them, selects cues
 * and compares widgets and project. The chosen tab lives in the settings hub, so panels share it,
 * while the shown tab also depends on the selection. Widgets are often checked in a panel that has
 * not been shown, which is why the tests ask for visibility relative to a parent.
 */
#include "Features/Inspector/InspectorPanel.h"

#include "App/DocumentController.h"
#include "Features/Inspector/ActionCueEditor.h"
#include "Features/Inspector/InspectorGeneralTab.h"
#include "Features/Inspector/InspectorTabBar.h"
#include "Features/Inspector/MediumFileDialog.h"
#include "System/SettingsHub.h"
#include "UI/ImportErrorAlert.h"
#include "UI/PanelHeader.h"
#include "UI/Theme.h"
#include "support/EditingProjects.h"
#include "support/ManualClock.h"
#include "support/QtPrinters.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace vorlane {
namespace {

using Kind = Medium::Kind;
using test::uuid;

// Media 10 (image), 11 (video), 12 (sound); cues 1 image, 2 video, 3 sound,
// 4 a fade on cue 2, 5 a missing medium, 6 image, 7 no medium at all;
// group 20 holds 2 … 3.
Project panelProject()
{
    Project project;
    // The ampersand in this name matters below: the menu has to double it, the name prompt must
    // not.
    project.media = {test::medium(10, Kind::image, QStringLiteral("Logo & Claim.png")),
        test::medium(11, Kind::video, QStringLiteral("Trailer.mp4")),
        test::medium(12, Kind::audio, QStringLiteral("Jingle.wav"))};
    // Cues 4, 5 and 7 all lack a usable medium: 4 gets an action below, 5 names medium 99, which
    // does not exist, and 7 has neither.
    project.cues = {test::cue(1, 10), test::cue(2, 11), test::cue(3, 12), test::cue(4), test::cue(5, 99),
        test::cue(6, 10), test::cue(7)};
    // Index 3 is cue 4.
    project.cues[3].action = CueAction{FadeAction{uuid(2)}};
    project.groups = {test::group(20, 2, 3)};
    return project;
}

class InspectorPanelTest : public ::testing::Test {
protected:
    // Opens the project without making a panel, so a test can store a tab or build several panels
    // first.
    InspectorPanelTest()
    {
        ProjectDocument document;
        document.project = panelProject();
        project = std::make_unique<OpenProject>(std::move(document), std::nullopt, QStringLiteral("Unbenannt"), clock);
    }

    // The panel has no parent and belongs to the caller, so it goes at the end of the test, before
    // the project it refers to. It is sized but not shown; tests that type into it or measure it
    // call show() themselves.
    std::unique_ptr<InspectorPanel> makePanel(bool isWide = false)
    {
        auto panel = std::make_unique<InspectorPanel>(*project, hub, nullptr, isWide);
        panel->resize(380, 640);
        return panel;
    }

    // The number has to belong to a cue that still exists, because the result is dereferenced
    // unchecked.
    const Cue& cue(int n) const { return *project->project().cue(uuid(n)); }

    QTemporaryDir folder;
    QSettingsStore store{folder.filePath(QStringLiteral("Vorlane.conf"))};
    SettingsHub hub{store};
    test::ManualClock clock;
    std::unique_ptr<OpenProject> project;
};

TEST_F(InspectorPanelTest, NothingSelectedShowsTheEmptyStateWithoutTabBar)
{
    const auto panel = makePanel();
    // Run twice, as a selection that no longer finds a cue has to look exactly like no selection
    // at all.
    const auto check = [&](const char* name) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(panel->showsEmptyState());
        EXPECT_EQ(panel->header()->count(), 0);
        EXPECT_EQ(panel->header()->title(), QStringLiteral("Inspektor"));
        // The panel is not on screen, so plain visibility would be false in either case. This asks
        // whether the bar would show if the panel did.
        EXPECT_FALSE(panel->tabBar()->isVisibleTo(panel.get()));
        const auto* title = panel->emptyState()->findChild<QLabel*>(QStringLiteral("emptyTitle"));
        const auto* description = panel->emptyState()->findChild<QLabel*>(QStringLiteral("emptyDescription"));
        ASSERT_NE(title, nullptr);
        ASSERT_NE(description, nullptr);
        EXPECT_EQ(title->text(), QStringLiteral("Kein Cue ausgewählt"));
        EXPECT_EQ(description->text(), QStringLiteral("Cue in der Liste markieren, um ihn hier zu bearbeiten."));
    };
    check("nothing selected");
    panel->setSelection(test::ids({2}));
    EXPECT_FALSE(panel->showsEmptyState());
    EXPECT_TRUE(panel->tabBar()->isVisibleTo(panel.get()));
    // The cue goes; the selection still names it.
    Project without = project->project();
    // The panel is not told of a new selection; it has to notice from the project change that cue
    // 2 is gone.
    without.removeCues(test::ids({2}));
    project->setProject(without);
    check("a stale selection");
}

TEST_F(InspectorPanelTest, AGroupHeaderStandsForAllItsCuesAndTheFirstIsPrimary)
{
    const auto panel = makePanel();
    panel->setSelection(test::ids({20}));
    // The group stands for cues 2 and 3 and is not counted itself. Cue 2 is first in the list, so
    // the name prompt below is that of its video.
    EXPECT_EQ(panel->header()->count(), 2);
    EXPECT_EQ(panel->selectedCues().primary(), uuid(2));
    EXPECT_EQ(panel->generalTab()->nameField()->placeholderText(), QStringLiteral("Trailer.mp4"));
}

TEST_F(InspectorPanelTest, AChosenTabThatDoesNotApplyFallsBackToGeneralAndComesBack)
{
    InspectorTabSetting::write(hub, InspectorTab::trim);
    const auto panel = makePanel();
    // Trimming does not apply to an image, so the panel shows the general tab instead.
    panel->setSelection(test::ids({1}));
    EXPECT_EQ(panel->shownTab(), InspectorTab::general);
    EXPECT_TRUE(panel->tabButton(InspectorTab::general)->isChecked());
    EXPECT_FALSE(panel->tabButton(InspectorTab::trim)->isEnabled());
    // The fallback does not overwrite the stored choice. That is what brings the trim tab back
    // once a video is selected.
    EXPECT_EQ(panel->chosenTab(), InspectorTab::trim);
    EXPECT_EQ(panel->sectionTitle()->text(), QStringLiteral("Allgemein"));

    panel->setSelection(test::ids({2}));
    EXPECT_EQ(panel->shownTab(), InspectorTab::trim);
    EXPECT_TRUE(panel->tabButton(InspectorTab::trim)->isChecked());
    EXPECT_FALSE(panel->tabButton(InspectorTab::general)->isChecked());
    EXPECT_EQ(panel->sectionTitle()->text(), QStringLiteral("Trim"));
}

TEST_F(InspectorPanelTest, ControlCuesOnlyOfferTheGeneralAndTimingTabs)
{
    InspectorTabSetting::write(hub, InspectorTab::picture);
    const auto panel = makePanel();
    // A control cue, a missing medium and a cue without either: none of them has a picture or
    // sound to edit.
    panel->setSelection(test::ids({4, 5, 7}));
    const std::pair<InspectorTab, bool> expected[] = {{InspectorTab::general, true}, {InspectorTab::timing, true},
        {InspectorTab::picture, false}, {InspectorTab::audio, false}, {InspectorTab::trim, false},
        {InspectorTab::layers, false}};
    for (const auto& [tab, isEnabled] : expected) {
        SCOPED_TRACE(toRaw(tab).toStdString());
        EXPECT_EQ(panel->tabButton(tab)->isEnabled(), isEnabled);
        EXPECT_EQ(panel->tabButton(tab)->toolTip(), title(tab));
    }
    // The picture tab stays chosen but cannot be shown for these cues.
    EXPECT_EQ(panel->shownTab(), InspectorTab::general);
    EXPECT_EQ(panel->chosenTab(), InspectorTab::picture);
}

TEST_F(InspectorPanelTest, AnUnknownStoredTabReadsAsGeneral)
{
    // Written as raw text past InspectorTabSetting, which has no way to store a name that is not a
    // tab.
    hub.setValue(QStringLiteral("inspectorTab"), QStringLiteral("filmstrip"));
    const auto panel = makePanel();
    panel->setSelection(test::ids({2}));
    // Here the choice itself reads as general, unlike the fallback for a tab that does not fit the
    // selection.
    EXPECT_EQ(panel->chosenTab(), InspectorTab::general);
    EXPECT_EQ(panel->shownTab(), InspectorTab::general);
}

TEST_F(InspectorPanelTest, PressingATabStoresTheChoiceForEveryWindow)
{
    const auto panel = makePanel();
    // Both panels share one hub, which is how the choice made in the first reaches the second.
    const auto other = makePanel();
    panel->setSelection(test::ids({2}));
    other->setSelection(test::ids({3}));
    QTest::mouseClick(panel->tabButton(InspectorTab::audio), Qt::LeftButton);
    // Reads the store underneath the hub, so the choice has been written through and not just
    // remembered.
    EXPECT_EQ(store.value(QStringLiteral("inspectorTab")).toString(), QStringLiteral("audio"));
    EXPECT_EQ(panel->shownTab(), InspectorTab::audio);
    EXPECT_EQ(other->shownTab(), InspectorTab::audio);
    // A disabled tab cannot be chosen.
    panel->setSelection(test::ids({1}));
    // Cue 1 is an image, so its trim button is disabled and the click has no effect; the earlier
    // choice of audio stands.
    QTest::mouseClick(panel->tabButton(InspectorTab::trim), Qt::LeftButton);
    EXPECT_EQ(panel->chosenTab(), InspectorTab::audio);
}

TEST_F(InspectorPanelTest, DockedWideTheTrimTabHasNoSectionTitle)
{
    InspectorTabSetting::write(hub, InspectorTab::trim);
    const auto panel = makePanel(true);
    panel->setSelection(test::ids({2}));
    EXPECT_FALSE(panel->sectionTitle()->isVisibleTo(panel.get()));
    // The title depends on both the width and the tab: narrow brings it back for trim, and below a
    // wide panel shows it for audio.
    panel->setWide(false);
    EXPECT_TRUE(panel->sectionTitle()->isVisibleTo(panel.get()));
    EXPECT_EQ(panel->sectionTitle()->text(), QStringLiteral("Trim"));
    // The panel is already open and has to follow the stored value while it runs.
    InspectorTabSetting::write(hub, InspectorTab::audio);
    panel->setWide(true);
    EXPECT_TRUE(panel->sectionTitle()->isVisibleTo(panel.get()));
    EXPECT_EQ(panel->sectionTitle()->text(), QStringLiteral("Audio"));
    // The wide layout keeps the tab buttons to at most 56 pixels.
    EXPECT_LE(panel->tabButton(InspectorTab::audio)->maximumWidth(), 56);
}

TEST_F(InspectorPanelTest, OneCueFieldsAreDisabledForSeveralCues)
{
    const auto panel = makePanel();
    InspectorGeneralTab* tab = panel->generalTab();
    panel->setSelection(test::ids({1}));
    EXPECT_TRUE(tab->numberField()->isEnabled());
    EXPECT_TRUE(tab->nameField()->isEnabled());
    EXPECT_TRUE(tab->mediumButton()->isEnabled());
    EXPECT_EQ(tab->mediumButton()->toolTip(), QStringLiteral("Medium ersetzen oder fehlende Datei neu verknüpfen"));
    // A number, a name and a medium belong to one cue, so their fields lock. Notes go to all
    // selected cues and stay open, and the tooltip says why the medium button is off.
    panel->setSelection(test::ids({1, 6}));
    EXPECT_FALSE(tab->numberField()->isEnabled());
    EXPECT_FALSE(tab->nameField()->isEnabled());
    EXPECT_FALSE(tab->mediumButton()->isEnabled());
    EXPECT_TRUE(tab->notesField()->isEnabled());
    EXPECT_EQ(tab->mediumButton()->toolTip(), QStringLiteral("Medium nur bei einem Cue ersetzen"));
}

TEST_F(InspectorPanelTest, NameReachesThePrimaryCueAndNotesEveryCueAsTyped)
{
    const auto panel = makePanel();
    panel->show();
    // Cue 1 is primary here because it comes first in the list, not cue 3.
    panel->setSelection(test::ids({3, 1, 2}));
    InspectorGeneralTab* tab = panel->generalTab();
    // Several cues: the name field is disabled; its edits would still reach
    // the primary cue alone.
    Q_EMIT tab->nameField()->textEdited(QStringLiteral("Intro"));
    EXPECT_EQ(cue(1).name, QStringLiteral("Intro"));
    EXPECT_EQ(cue(2).name, QString());
    QTest::keyClicks(tab->notesField(), QStringLiteral("leise"));
    for (int n : {1, 2, 3}) {
        EXPECT_EQ(cue(n).notes, QStringLiteral("leise")) << n;
    }
    EXPECT_EQ(cue(6).notes, QString());
    // The edits change the project while the keys still come in, so this also checks that the text
    // was not disturbed on the way.
    EXPECT_EQ(tab->notesField()->toPlainText(), QStringLiteral("leise"));
}

TEST_F(InspectorPanelTest, ABurstOfTypingIsOneUndoStep)
{
    const auto panel = makePanel();
    panel->show();
    panel->setSelection(test::ids({1, 2}));
    QTest::keyClicks(panel->generalTab()->notesField(), QStringLiteral("Achtung"));
    QUndoStack& undo = project->undo().stack();
    // Seven keys on two cues make one step. The stack was empty before, since the project is new.
    ASSERT_EQ(undo.count(), 1);
    // One undo clears the note of both cues, and the field has to follow the project back to
    // empty.
    undo.undo();
    EXPECT_EQ(cue(1).notes, QString());
    EXPECT_EQ(cue(2).notes, QString());
    EXPECT_EQ(panel->generalTab()->notesField()->toPlainText(), QString());
}

TEST_F(InspectorPanelTest, TheNamePromptIsTheDisplayNameAsItIs)
{
    const auto panel = makePanel();
    const std::pair<int, const char*> cases[] = {
        {1, "Logo & Claim.png"}, {5, "Medium fehlt"}, {7, "Steuer-Cue"}};
    for (const auto& [n, prompt] : cases) {
        SCOPED_TRACE(n);
        panel->setSelection(test::ids({n}));
        // A prompt has no shortcut letters, so the ampersand stays single. Cue 5 names a medium
        // that is gone and cue 7 never names one, which gives them different prompts.
        EXPECT_EQ(panel->generalTab()->nameField()->placeholderText(), QString::fromUtf8(prompt));
    }
}

TEST_F(InspectorPanelTest, TheNoteGrowsFromTwoToSixLines)
{
    const auto panel = makePanel();
    panel->show();
    panel->setSelection(test::ids({1}));
    QPlainTextEdit* notes = panel->generalTab()->notesField();
    // Taken while the note is empty: the field is already two lines high, its smallest size.
    const int twoLines = notes->height();
    QTest::keyClicks(notes, QStringLiteral("a"));
    QTest::keyClick(notes, Qt::Key_Return);
    QTest::keyClicks(notes, QStringLiteral("a"));
    // Two lines of text still fit into the starting height.
    EXPECT_EQ(notes->height(), twoLines);
    int previous = twoLines;
    // Lines three to six each have to make the field higher than the one before.
    for (int line = 3; line <= 6; ++line) {
        QTest::keyClick(notes, Qt::Key_Return);
        QTest::keyClicks(notes, QStringLiteral("b"));
        EXPECT_GT(notes->height(), previous) << line;
        previous = notes->height();
    }
    QTest::keyClick(notes, Qt::Key_Return);
    QTest::keyClicks(notes, QStringLiteral("c"));
    // A seventh line no longer adds height.
    EXPECT_EQ(notes->height(), previous);
}

TEST_F(InspectorPanelTest, AColourIsStoredOpaqueForEveryCueAndRemovedAgain)
{
    const auto panel = makePanel();
    panel->setSelection(test::ids({1, 2}));
    InspectorGeneralTab* tab = panel->generalTab();
    // Without a colour of its own the cue shows the highlight colour, and there is nothing to
    // remove yet.
    EXPECT_EQ(tab->shownColor(), Theme::highlight());
    EXPECT_FALSE(tab->removeColorButton()->isEnabled());
    EXPECT_EQ(tab->removeColorButton()->toolTip(), QStringLiteral("Farbe entfernen"));

    // The alpha of 0.25 is dropped: both cues store the colour with an alpha of 1.0.
    tab->pickColor(QColor::fromRgbF(1.0f, 0.5f, 0.0f, 0.25f));
    for (int n : {1, 2}) {
        ASSERT_TRUE(cue(n).color.has_value()) << n;
        EXPECT_DOUBLE_EQ(cue(n).color->alpha, 1.0);
        EXPECT_DOUBLE_EQ(cue(n).color->red, 1.0);
    }
    EXPECT_TRUE(tab->removeColorButton()->isEnabled());
    QTest::mouseClick(tab->removeColorButton(), Qt::LeftButton);
    EXPECT_FALSE(cue(1).color.has_value());
    EXPECT_FALSE(cue(2).color.has_value());
    EXPECT_FALSE(tab->removeColorButton()->isEnabled());
}

TEST_F(InspectorPanelTest, TheMediumMenuListsEveryMediumWithItsKind)
{
    const auto panel = makePanel();
    panel->setSelection(test::ids({3}));
    InspectorGeneralTab* tab = panel->generalTab();
    EXPECT_EQ(tab->mediumButton()->text(), QStringLiteral("Jingle.wav"));
    // The entries are made when the menu is about to open. Sending the signal fills it without a
    // pop-up on screen.
    Q_EMIT tab->mediumMenu()->aboutToShow();
    const QList<QAction*> entries = tab->mediumMenu()->actions();
    // Three media, a separator and the entry for choosing a file.
    ASSERT_EQ(entries.size(), 5);
    const std::pair<const char*, const char*> expected[] = {
        {"Logo && Claim.png", "photo"}, {"Trailer.mp4", "film"}, {"Jingle.wav", "waveform"}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(entries[i]->text(), QString::fromUtf8(expected[i].first));
        // The symbol's name is kept as a property on the entry, since an icon cannot be compared
        // by name.
        EXPECT_EQ(entries[i]->property(InspectorGeneralTab::symbolNameProperty).toString(),
            QString::fromLatin1(expected[i].second));
    }
    EXPECT_TRUE(entries[3]->isSeparator());
    EXPECT_EQ(entries[4]->text(), QStringLiteral("Datei wählen …"));
    // A picture for a sound cue: nothing is filtered by kind.
    entries[0]->trigger();
    EXPECT_EQ(cue(3).mediumID, uuid(10));
    // Unlike the menu entry, the button's text has the single ampersand.
    EXPECT_EQ(tab->mediumButton()->text(), QStringLiteral("Logo & Claim.png"));
}

TEST_F(InspectorPanelTest, TheMenuTitleSaysWhyThereIsNoMedium)
{
    const auto panel = makePanel();
    InspectorGeneralTab* tab = panel->generalTab();
    // Cue 5 still names a medium that cannot be found, which calls for a warning. Cue 7 below
    // names none, so it gets a neutral title and symbol.
    panel->setSelection(test::ids({5}));
    EXPECT_EQ(tab->mediumButton()->text(), QStringLiteral("Medium fehlt"));
    EXPECT_EQ(tab->mediumButton()->property(InspectorGeneralTab::symbolNameProperty).toString(),
        QStringLiteral("exclamationmark.triangle.fill"));
    panel->setSelection(test::ids({7}));
    EXPECT_EQ(tab->mediumButton()->text(), QStringLiteral("Steuer-Cue"));
    EXPECT_EQ(tab->mediumButton()->property(InspectorGeneralTab::symbolNameProperty).toString(),
        QStringLiteral("photo.on.rectangle"));
}

TEST_F(InspectorPanelTest, AControlCueShowsItsActionInsteadOfTheMedium)
{
    const auto panel = makePanel();
    InspectorGeneralTab* tab = panel->generalTab();
    // Cue 4 is primary, so its action editor takes the place of the medium although cue 6 has an
    // image.
    panel->setSelection(test::ids({4, 6}));
    EXPECT_FALSE(tab->mediumButton()->isVisibleTo(tab));
    ASSERT_TRUE(tab->actionEditor()->isVisibleTo(tab));
    EXPECT_TRUE(tab->actionEditor()->isEnabled());
    // The action is an edit for one cue: it changes the fade of cue 4, and cue 6 must not gain an
    // action from it.
    tab->actionEditor()->stopsTargetToggle()->click();
    ASSERT_TRUE(cue(4).action.has_value());
    EXPECT_TRUE(cue(4).action->fade()->stopsTarget);
    EXPECT_FALSE(cue(6).action.has_value());
    panel->setSelection(test::ids({1}));
    EXPECT_TRUE(tab->mediumButton()->isVisibleTo(tab));
    EXPECT_FALSE(tab->actionEditor()->isVisibleTo(tab));
}

TEST_F(InspectorPanelTest, APickedFileBecomesANewMediumAtTheEndAndTheOldOneStays)
{
    const QString path = folder.filePath(QStringLiteral("Neues Plakat.png"));
    // A small but real image file, so that the import has something it can read.
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(path));
    const auto panel = makePanel();
    panel->setSelection(test::ids({5}));
    InspectorGeneralTab* tab = panel->generalTab();
    // Called with the path directly, which tests the import without the file dialog.
    tab->relink(path);
    const Project& after = project->project();
    // The three media of the project and the new one, which goes to the end and is given to cue 5.
    ASSERT_EQ(after.media.size(), 4u);
    EXPECT_EQ(after.media.back().displayName, QStringLiteral("Neues Plakat.png"));
    EXPECT_EQ(cue(5).mediumID, after.media.back().id);
    EXPECT_TRUE(tab->importErrors()->messages().isEmpty());
    EXPECT_EQ(tab->mediumButton()->text(), QStringLiteral("Neues Plakat.png"));

    // Replacing a medium that is still there keeps it for its other cues.
    panel->setSelection(test::ids({1}));
    tab->relink(path);
    // The same file is imported a second time and becomes a medium of its own instead of reusing
    // the one from before.
    ASSERT_EQ(project->project().media.size(), 5u);
    EXPECT_EQ(cue(1).mediumID, project->project().media.back().id);
    // Cue 6 shares medium 10 with cue 1, so the old medium has to stay in the list and in use.
    EXPECT_EQ(cue(6).mediumID, uuid(10));
    EXPECT_EQ(project->project().media.front().id, uuid(10));
}

TEST_F(InspectorPanelTest, AFileTheStoreRefusesIsReportedAndChangesNothing)
{
    const QString path = folder.filePath(QStringLiteral("liesmich.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("kein Medium");
    file.close();
    const auto panel = makePanel();
    panel->setSelection(test::ids({1}));
    const Project before = project->project();
    InspectorGeneralTab* tab = panel->generalTab();
    tab->relink(path);
    // The whole project is compared, so neither a stray medium nor a changed cue can slip through.
    EXPECT_EQ(project->project(), before);
    EXPECT_EQ(tab->importErrors()->messages(),
        QStringList{QStringLiteral("„liesmich.txt“ ist kein unterstütztes Bild- oder Videoformat.")});
    ASSERT_NE(tab->importErrors()->box(), nullptr);
    EXPECT_EQ(tab->importErrors()->box()->text(), QStringLiteral("Nicht alle Dateien wurden übernommen"));
    // Closing the box clears the messages, so the next import starts with an empty list.
    tab->importErrors()->box()->close();
    EXPECT_TRUE(tab->importErrors()->messages().isEmpty());
}

TEST_F(InspectorPanelTest, TheFilePickerIsQtsOwnAndTakesFilesAndFolders)
{
    const auto panel = makePanel();
    panel->setSelection(test::ids({1}));
    InspectorGeneralTab* tab = panel->generalTab();
    tab->pickFile();
    // Available right after the call: the dialog is opened without waiting for an answer.
    MediumFileDialog* picker = tab->filePicker();
    ASSERT_NE(picker, nullptr);
    // The tests work the dialog's own widgets, which a native dialog would not offer.
    EXPECT_TRUE(picker->testOption(QFileDialog::DontUseNativeDialog));
    const QString filter = picker->nameFilters().value(0);
    for (const char* pattern : {"*.png", "*.mp4", "*.wav", "*.html", "*.zip"}) {
        EXPECT_TRUE(filter.contains(QString::fromLatin1(pattern))) << pattern;
    }
    // A folder chosen with the accept button is a web page.
    QDir(folder.path()).mkdir(QStringLiteral("Seite"));
    picker->setDirectory(folder.path());
    picker->selectFile(folder.filePath(QStringLiteral("Seite")));
    QString chosen;
    // Stands in for the tab and keeps the path instead of importing it.
    QObject::connect(picker, &MediumFileDialog::chosen, [&chosen](const QString& path) { chosen = path; });
    // The import itself is tested above; here only the choice counts.
    QObject::disconnect(picker, &MediumFileDialog::chosen, tab, nullptr);
    picker->accept();
    // The folder itself is the choice, although accepting a folder in a file dialog often just
    // opens it.
    EXPECT_EQ(chosen, QDir(folder.filePath(QStringLiteral("Seite"))).absolutePath());
}

TEST_F(InspectorPanelTest, AFolderTypedWithASlashIsOpenedNotTaken)
{
    const auto panel = makePanel();
    panel->setSelection(test::ids({1}));
    InspectorGeneralTab* tab = panel->generalTab();
    QDir(folder.path()).mkdir(QStringLiteral("Seite"));
    tab->pickFile();
    MediumFileDialog* picker = tab->filePicker();
    ASSERT_NE(picker, nullptr);
    // The dialog gets real keys and a click below, so it has to be on screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(picker));
    QString chosen;
    QObject::connect(picker, &MediumFileDialog::chosen, [&chosen](const QString& path) { chosen = path; });
    QObject::disconnect(picker, &MediumFileDialog::chosen, tab, nullptr);
    // This name and that of the button box are the ones Qt gives these widgets inside its own
    // dialog.
    auto* typed = picker->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(typed, nullptr);
    typed->setFocus(Qt::TabFocusReason);
    // The slash at the end makes the difference: with it the folder is a place to go to, without
    // it the folder is the thing chosen.
    QTest::keyClicks(typed, folder.filePath(QStringLiteral("Seite")) + QStringLiteral("/"));
    QPushButton* open = picker->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Open);
    ASSERT_NE(open, nullptr);
    QTest::mouseClick(open, Qt::LeftButton);
    EXPECT_TRUE(chosen.isEmpty());
    // The dialog stays open and has moved into the folder, so the operator can go on choosing
    // there.
    EXPECT_TRUE(picker->isVisible());
    // Canonical paths, since the temporary folder may be reached through a symbolic link.
    EXPECT_EQ(QDir(picker->directory()).canonicalPath(), QDir(folder.filePath(QStringLiteral("Seite"))).canonicalPath());
    picker->reject();
}

} // namespace
} // namespace vorlane
