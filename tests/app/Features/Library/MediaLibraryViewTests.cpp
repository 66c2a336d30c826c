/*
 * Drives the media library panel the way an operator would, with synthetic clicks, keys, drags and
 * dialogs, and checks what reaches the document. The fixture holds a plain document and hands the
 * panel a binding to read and replace it, so a test can compare the media list and the number of
 * writes after each step. Adding cues goes through a callback that merely records the ids, which
 * keeps that path apart from document changes. Tests fill the document first, then make the panel,
 * then show it, because clicks and drops need laid-out rows. The undo test swaps in an open
 * project for the plain document, and the icon test works without the fixture.
 */
#include "Features/Library/MediaLibraryView.h"

#include "App/DocumentController.h"
#include "Core/Storage/ZipWebArchiveUnpacker.h"
#include "Features/CueList/CueListDropData.h"
#include "Features/Library/MediaRow.h"
#include "Features/Undo/ProjectUndo.h"
#include "Playback/CueEngine.h"
#include "UI/ImportErrorAlert.h"
#include "UI/MediaThumbnail.h"
#include "UI/PanelHeader.h"
#include "UI/ReorderableList.h"
#include "UI/SystemSymbol.h"
#include "UI/ThumbnailService.h"
#include "support/EditingProjects.h"
#include "support/ManualScheduler.h"
#include "support/QtPrinters.h"
#include "support/RecordingAudioOutput.h"
#include "support/ShowBuilder.h"
#include "support/Utf8.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QIcon>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QAbstractItemView>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTest>
#include <QTimer>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <memory>

namespace vorlane {
namespace {

using test::u;
using test::uuid;

// Sends a whole drag of the data onto the widget at the position; whether the
// drop was taken.
bool dropOnLibrary(QWidget* target, QMimeData* data, const QPoint& at)
{
    // Takes ownership, so callers pass a fresh object and must not use it after the call. The same
    // data has to outlive the three events, which hold plain pointers to it.
    std::unique_ptr<QMimeData> owned(data);
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    // The order matters: Qt passes the move and the drop on to the widget that accepted the enter,
    // so a drop sent alone would reach nobody.
    QDragEnterEvent enter(at, actions, owned.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(at, actions, owned.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent event(at, actions, owned.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
    return event.isAccepted();
}

// Gives each test its own folder, document, engine and recording callback. The panel is built
// later by makePanel, so a test can first put media into the document.
class MediaLibraryViewTest : public ::testing::Test {
protected:
    // Writes the files the imports use: four small pictures, a text file that must be refused, and
    // a folder with an index.html that counts as a web page.
    MediaLibraryViewTest()
    {
        for (const char* name : {"a.png", "b.png", "x.png", "y.png"}) {
            QImage image(32, 18, QImage::Format_RGB32);
            image.fill(Qt::darkCyan);
            image.save(path(name));
        }
        QFile notes(path("notes.txt"));
        notes.open(QIODevice::WriteOnly);
        notes.write("keine Medien");
        notes.close();
        QDir(folder.path()).mkdir(QStringLiteral("site"));
        QFile page(path("site/index.html"));
        page.open(QIODevice::WriteOnly);
        page.write("<html><body>Stand</body></html>");
        page.close();
    }

    QString path(const char* name) const { return folder.filePath(QString::fromUtf8(name)); }

    // Builds what a file manager would drag, with the URLs in the order given. The result has no
    // owner until dropOnLibrary takes it.
    QMimeData* filesData(std::initializer_list<const char*> names) const
    {
        QList<QUrl> urls;
        for (const char* name : names) {
            urls.append(QUrl::fromLocalFile(path(name)));
        }
        auto* data = new QMimeData;
        data->setUrls(urls);
        return data;
    }

    // The binding is a parameter so that a test can put an open project behind the panel. The last
    // callback stores each set of ids instead of making cues, so a test sees exactly what was
    // handed over and how often.
    void makePanel(DocumentBinding binding)
    {
        panel = std::make_unique<MediaLibraryView>(MediaLibraryView::Context{
            std::move(binding),
            [] { return std::optional<QString>(); },
            engine,
            unpacker,
            &thumbnails,
            [this](const QSet<QUuid>& ids) { added.append(ids); },
        });
        panel->resize(300, 500);
    }

    void makePanel()
    {
        // The setter replaces the whole document and counts one write, however many media changed.
        // It does not refresh the panel, so a test that edits the document directly has to call
        // refresh itself.
        makePanel(DocumentBinding{[this]() -> const ProjectDocument& { return document; },
            [this](ProjectDocument changed) {
                ++writes;
                document = std::move(changed);
            }});
    }

    void showPanel()
    {
        // Row rectangles and mouse events depend on a window that is really on screen, hence the
        // wait before any test measures or clicks.
        panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    }

    // The centre of the row's upper or lower half in the list's viewport.
    QPoint rowPoint(int row, bool upper) const
    {
        // The rectangle is in viewport coordinates, so the point belongs to events sent to the
        // list's viewport, not to the list. For a row with top 0 and height 40 the upper point is
        // y = 10 and the lower one y = 39 - 10 = 29, as bottom() is the last pixel inside. A drop
        // on the upper point goes before the row, on the lower one after it.
        const QRect rect = panel->list()->visualRect(panel->list()->model()->index(row, 0));
        return QPoint(rect.center().x(), upper ? rect.top() + rect.height() / 4 : rect.bottom() - rect.height() / 4);
    }

    // Reads the fixture's own document, so it says nothing about a test whose panel is bound to an
    // open project.
    QStringList mediaNames() const
    {
        QStringList names;
        for (const Medium& medium : document.project.media) {
            names.append(medium.displayName);
        }
        return names;
    }

    // Call it before makePanel, since the assignment does not tell an existing panel. The media
    // have no file behind them, which is enough for tests about selection, order and removal.
    void threeMedia()
    {
        document.project.media = {test::medium(1, Medium::Kind::image, u("A")),
            test::medium(2, Medium::Kind::video, u("B")), test::medium(3, Medium::Kind::audio, u("C"))};
    }

    // The panel is declared last and therefore destroyed first, while the engine, the unpacker,
    // the thumbnails and the document it was given still exist. Keep it at the end when adding
    // members.
    QTemporaryDir folder;
    test::ManualScheduler scheduler;
    test::RecordingAudioOutput audio;
    CueEngine engine{scheduler, scheduler, audio, {}};
    ZipWebArchiveUnpacker unpacker;
    ThumbnailService thumbnails;
    ProjectDocument document;
    // Counts whole-document replacements through the default binding. It tells one import of
    // several files from several imports.
    int writes = 0;
    // One entry per call of the callback, so its size also shows that nothing was handed over
    // twice.
    QList<QSet<QUuid>> added;
    std::unique_ptr<MediaLibraryView> panel;
};

TEST_F(MediaLibraryViewTest, AddingCuesNeedsASelectionAndHandsTheChosenMedia)
{
    threeMedia();
    makePanel();
    showPanel();
    EXPECT_FALSE(panel->addCuesAction()->isEnabled());
    EXPECT_EQ(panel->addCuesAction()->text(), u("Als Cues hinzufügen"));
    EXPECT_EQ(panel->addCuesAction()->toolTip(), u("Für die ausgewählten Medien Cues am Ende der Cue-Liste anlegen"));

    // Clicks on the row's text reach the list, which selects.
    QSignalSpy selections(panel.get(), &MediaLibraryView::selectionChanged);
    QTest::mouseClick(panel->row(uuid(3))->nameLabel(), Qt::LeftButton);
    // With Control held the click extends the selection from {3} to {1, 3}. Each of the two clicks
    // changes it once, hence two signals.
    QTest::mouseClick(panel->row(uuid(1))->nameLabel(), Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(panel->selection(), test::ids({1, 3}));
    EXPECT_EQ(selections.size(), 2);
    ASSERT_TRUE(panel->addCuesAction()->isEnabled());
    panel->addCuesAction()->trigger();
    ASSERT_EQ(added.size(), 1);
    EXPECT_EQ(added.at(0), test::ids({1, 3}));

    // The double click is on a row outside the selection {1, 3}, yet hands over just {2}: it acts
    // on the row clicked, not on what was selected before.
    QTest::mouseDClick(panel->row(uuid(2))->nameLabel(), Qt::LeftButton);
    ASSERT_EQ(added.size(), 2);
    EXPECT_EQ(added.at(1), test::ids({2}));
    EXPECT_EQ(writes, 0) << "the window makes the cues";
}

TEST_F(MediaLibraryViewTest, ContextMenuAddsCuesAndRemovesForItsRows)
{
    threeMedia();
    makePanel();
    showPanel();
    panel->setSelection(test::ids({1, 2}));
    // Adding comes first because removing takes the rows and the selection away, which would leave
    // nothing to add.
    for (const QString& label : {u("Als Cues hinzufügen"), u("Entfernen")}) {
        // Queued before the menu is asked for, so that it fires in the menu's own event loop if
        // that blocks, or else in the wait below. The wait also keeps the captured label alive
        // until the timer has run.
        QTimer::singleShot(0, [&] {
            for (QMenu* menu : panel->list()->findChildren<QMenu*>()) {
                for (QAction* action : menu->actions()) {
                    if (action->text() == label) {
                        action->trigger();
                    }
                }
                menu->close();
            }
        });
        // The menu is opened on row 0, which belongs to the selection {1, 2}, so both media are
        // meant and not just the one under the pointer.
        const QPoint at = rowPoint(0, true);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, panel->list()->viewport()->mapToGlobal(at));
        QApplication::sendEvent(panel->list()->viewport(), &event);
        QTest::qWait(10);
    }
    ASSERT_EQ(added.size(), 1);
    EXPECT_EQ(added.at(0), test::ids({1, 2}));
    EXPECT_EQ(mediaNames(), QStringList{u("C")});
    // The one write is the removal of both media together; adding cues left the document alone.
    EXPECT_EQ(writes, 1);
    EXPECT_TRUE(panel->selection().isEmpty());
}

TEST_F(MediaLibraryViewTest, FilesDroppedBetweenRowsLandThereInOneWriteWithOneLinePerFailure)
{
    // Imported straight into the document, past the binding, so the write count still starts at 0
    // for the drop.
    ProjectDocument::ImportResult first = document.importMedia({path("a.png"), path("b.png")}, 0, unpacker);
    ASSERT_EQ(first.media.size(), 2U);
    makePanel();
    showPanel();

    // The upper half of row 1 is the gap between a.png and b.png. The two pictures go in there in
    // dropped order, and the text file between them is skipped without stopping the import.
    EXPECT_TRUE(
        dropOnLibrary(panel->list()->viewport(), filesData({"x.png", "notes.txt", "y.png"}), rowPoint(1, true)));
    EXPECT_EQ(mediaNames(), (QStringList{u("a.png"), u("x.png"), u("y.png"), u("b.png")}));
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(panel->importAlert()->messages(),
        QStringList{u("„notes.txt“ ist kein unterstütztes Bild- oder Videoformat.")});
    ASSERT_TRUE(panel->row(document.project.media[1].id));
    EXPECT_EQ(panel->row(document.project.media[1].id)->kindLabel()->text(), u("Bild"));

    // The next import without failures empties the alert.
    EXPECT_TRUE(dropOnLibrary(panel->list()->viewport(), filesData({"x.png"}), rowPoint(0, true)));
    EXPECT_EQ(mediaNames().first(), u("x.png"));
    EXPECT_TRUE(panel->importAlert()->messages().isEmpty());
}

TEST_F(MediaLibraryViewTest, EmptyStateStartsTheListAndTheDialogAppendsFilesAndFolders)
{
    makePanel();
    showPanel();
    ASSERT_TRUE(panel->showsEmptyState());
    // There are no rows yet to aim at, so the position within the empty state does not matter.
    EXPECT_TRUE(dropOnLibrary(panel->emptyState(), filesData({"a.png"}), QPoint(20, 20)));
    EXPECT_EQ(mediaNames(), QStringList{u("a.png")});
    EXPECT_FALSE(panel->showsEmptyState());

    panel->openFileDialog();
    QFileDialog* dialog = panel->fileDialog();
    ASSERT_TRUE(dialog);
    // The test reaches into the dialog by the object names of Qt's own child widgets, which a
    // native dialog would not have.
    EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
    // A typed folder with a slash is opened, not taken.
    auto* fileName = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_TRUE(fileName);
    fileName->setText(folder.path() + QStringLiteral("/"));
    // QFileDialog makes accept protected while QDialog has it public. The call is virtual, so the
    // cast still runs the file dialog's version.
    static_cast<QDialog*>(dialog)->accept();
    EXPECT_TRUE(dialog->isVisible());
    // Compared as canonical paths because the temporary folder may be reached through a symbolic
    // link.
    EXPECT_EQ(QDir(dialog->directory()).canonicalPath(), QDir(folder.path()).canonicalPath());
    // Still the one write from the drop on the empty state; opening a folder imports nothing.
    EXPECT_EQ(writes, 1);
    // Quoted names are how the dialog takes several picks at once. Both land behind a.png, at
    // indexes 1 and 2, in a single further write.
    dialog->selectFile(QStringLiteral("\"x.png\" \"site\""));
    static_cast<QDialog*>(dialog)->accept(); // what "Öffnen" does
    EXPECT_FALSE(dialog->isVisible());
    ASSERT_EQ(document.project.media.size(), 3U);
    EXPECT_EQ(document.project.media[1].displayName, u("x.png"));
    EXPECT_EQ(document.project.media[2].kind, Medium::Kind::web) << "a folder is a web page";
    EXPECT_EQ(writes, 2);
    EXPECT_TRUE(panel->importAlert()->messages().isEmpty());
}

// The file dialog's view of the folder the operator sees (a list or, by
// default, the details).
QAbstractItemView* fileDialogView(QFileDialog& dialog)
{
    // The dialog holds both views and shows one of them, so visibility decides. Before the dialog
    // is shown there is no match and the result is null.
    for (const char* name : {"treeView", "listView"}) {
        auto* view = dialog.findChild<QAbstractItemView*>(QString::fromLatin1(name));
        if (view && view->isVisible()) {
            return view;
        }
    }
    return nullptr;
}

// The row of that name in the file dialog's view, once the folder is read.
QModelIndex fileDialogRow(QFileDialog& dialog, const QString& name)
{
    // Qt reads folders in the background, so the rows are searched again and again while events
    // are processed. If the name does not turn up before the wait runs out, the index returned is
    // invalid, which callers can check. Use the index at once, since a model index does not
    // survive changes to the model.
    QAbstractItemView* list = fileDialogView(dialog);
    QModelIndex found;
    (void)QTest::qWaitFor([&] {
        const QAbstractItemModel* model = list->model();
        // The model covers the file system as a tree, so rows are counted under the view's root
        // index, the folder shown.
        for (int row = 0; row < model->rowCount(list->rootIndex()); ++row) {
            const QModelIndex index = model->index(row, 0, list->rootIndex());
            if (index.data().toString() == name) {
                found = index;
                return true;
            }
        }
        return false;
    });
    return found;
}

// Works the dialog through its real button and name field, because the rule under test depends on
// what the operator has picked or typed when the button is clicked.
TEST_F(MediaLibraryViewTest, OpenWithoutAPickTakesNeitherTheShownFolderNorOneEntered)
{
    makePanel();
    showPanel();
    QToolButton* add = nullptr;
    // The tool button is recognised by its action, which ties the visible button to the action as
    // well.
    for (QToolButton* button : panel->findChildren<QToolButton*>()) {
        if (button->defaultAction() == panel->addMediaAction()) {
            add = button;
        }
    }
    ASSERT_NE(add, nullptr);
    QTest::mouseClick(add, Qt::LeftButton);
    QFileDialog* dialog = panel->fileDialog();
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    dialog->setDirectory(folder.path());
    QAbstractItemView* list = fileDialogView(*dialog);
    QPushButton* open = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Open);
    ASSERT_TRUE(list && open);
    // Waits until the folder has been read; otherwise the refusal below could be down to an empty
    // view.
    ASSERT_TRUE(fileDialogRow(*dialog, u("site")).isValid());

    auto* typed = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(typed, nullptr);
    // "Öffnen" as the operator clicks it once the name's completion list is
    // away (that click would only close the list).
    const auto clickOpen = [&] {
        if (QWidget* completion = QApplication::activePopupWidget()) {
            completion->close();
        }
        QTest::mouseClick(open, Qt::LeftButton);
    };
    // Focus by Tab makes a line edit select its text, so the typed name replaces anything already
    // there.
    typed->setFocus(Qt::TabFocusReason);
    // "." names the folder shown, which is where the operator is, not a pick.
    QTest::keyClicks(typed, u("."));
    // A click on a disabled button does nothing, and the checks after it would then pass without
    // testing anything.
    ASSERT_TRUE(open->isEnabled());
    clickOpen();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(writes, 0);
    EXPECT_TRUE(panel->importAlert()->messages().isEmpty());

    // Inside "site" the page there is not taken either.
    typed->clear();
    dialog->setDirectory(path("site"));
    // The page has to be listed first, so that the refusal is shown with index.html in view.
    ASSERT_TRUE(fileDialogRow(*dialog, u("index.html")).isValid());
    typed->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(typed, u("."));
    clickOpen();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(writes, 0);
    EXPECT_TRUE(panel->importAlert()->messages().isEmpty());
    typed->clear();

    // A folder picked itself is a web page.
    dialog->setDirectory(folder.path());
    // The row is looked up anew because the directory has changed since the earlier lookup. This
    // click selects the folder, the difference from the two attempts above.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(fileDialogRow(*dialog, u("site"))).center());
    clickOpen();
    EXPECT_FALSE(dialog->isVisible());
    ASSERT_EQ(document.project.media.size(), 1U);
    EXPECT_EQ(document.project.media[0].kind, Medium::Kind::web);
    EXPECT_TRUE(panel->importAlert()->messages().isEmpty());
}

// One typed text and the address it must become. A null address means the text is refused and the
// document stays untouched.
struct WebAddressCase {
    const char* typed;
    const char* address; // none: refused
};

// Joins the panel fixture with a parameter, so each address runs against a fresh panel and an
// empty document.
class MediaLibraryWebAddressTest : public MediaLibraryViewTest, public ::testing::WithParamInterface<WebAddressCase> {};

TEST_P(MediaLibraryWebAddressTest, AddsAcceptedAddressesAndEmptiesTheField)
{
    const WebAddressCase& entry = GetParam();
    makePanel();
    showPanel();
    panel->addWebPageAction()->trigger();
    ASSERT_TRUE(panel->webAddressDialog());
    EXPECT_TRUE(panel->webAddressDialog()->isVisible());
    EXPECT_EQ(panel->webAddressDialog()->windowTitle(), u("Webseite hinzufügen"));
    panel->webAddressField()->setText(u(entry.typed));
    panel->webAddressAddButton()->click();
    // The dialog closes for refused text too; the complaint appears in the panel's import alert
    // instead.
    EXPECT_FALSE(panel->webAddressDialog()->isVisible());

    if (entry.address) {
        ASSERT_EQ(document.project.media.size(), 1U);
        const Medium& page = document.project.media[0];
        EXPECT_EQ(page.kind, Medium::Kind::web);
        ASSERT_TRUE(page.web);
        // std::get throws if the source holds something other than a live page, so this line also
        // checks which kind of source was made.
        EXPECT_EQ(std::get<WebPage::Live>(page.web->source).url.toString(), u(entry.address));
        EXPECT_TRUE(panel->importAlert()->messages().isEmpty());
        EXPECT_EQ(panel->row(page.id)->kindLabel()->text(), u("Webseite"));
    } else {
        EXPECT_TRUE(document.project.media.empty());
        EXPECT_EQ(writes, 0);
        EXPECT_EQ(panel->importAlert()->messages(),
            QStringList{u("„") + u(entry.typed) + u("“ ist keine gültige http- oder https-Adresse.")});
        // Empties the alert that the refusal filled before the dialog is opened again.
        panel->importAlert()->setMessages({});
    }
    // Holds for both outcomes: neither an accepted nor a refused address is offered again.
    panel->openWebAddressDialog();
    EXPECT_TRUE(panel->webAddressField()->text().isEmpty());
}

// The first case loses its outer spaces and gains https, while an explicit http is kept. The
// refused ones have another scheme, no host, or a space inside.
INSTANTIATE_TEST_SUITE_P(Addresses, MediaLibraryWebAddressTest,
    ::testing::Values(WebAddressCase{" example.org ", "https://example.org"},
        WebAddressCase{"http://messe.example.com/stand", "http://messe.example.com/stand"},
        WebAddressCase{"ftp://x", nullptr}, WebAddressCase{"http://", nullptr}, WebAddressCase{"a b", nullptr}));

TEST_F(MediaLibraryViewTest, CancellingTheAddressForgetsItAndWritesNothing)
{
    makePanel();
    showPanel();
    panel->openWebAddressDialog();
    panel->webAddressField()->setText(u("example.org"));
    panel->webAddressCancelButton()->click();
    EXPECT_FALSE(panel->webAddressDialog()->isVisible());
    EXPECT_EQ(writes, 0);
    panel->openWebAddressDialog();
    EXPECT_TRUE(panel->webAddressField()->text().isEmpty());
}

// Needs an open project, since the fixture's plain document has no undo. The checks therefore read
// the project and leave the write count and mediaNames aside.
TEST_F(MediaLibraryViewTest, DeleteRemovesMediaWithTheirCuesAndUndoBringsThemBack)
{
    threeMedia();
    // Cue 11 uses medium 1, cue 12 medium 2 and cue 13 medium 3, so deleting media 1 and 3 must
    // leave cue 12 alone.
    document.project.cues = {test::cue(11, 1), test::cue(12, 2), test::cue(13, 3)};
    OpenProject project(document, std::nullopt, u("Unbenannt"), scheduler);
    makePanel(DocumentBinding{[&project]() -> const ProjectDocument& { return project.document(); },
        [&project](ProjectDocument changed) { project.setDocument(std::move(changed)); }});
    // The binding merely sets the document. This connection brings the panel up to date, after the
    // deletion and again after the undo.
    QObject::connect(&project, &OpenProject::projectChanged, panel.get(), [this] { panel->refresh(); });
    showPanel();
    panel->setSelection(test::ids({1, 3}));
    panel->list()->setFocus();
    QTest::keyClick(panel->list(), Qt::Key_Delete);

    ASSERT_EQ(project.project().media.size(), 1U);
    EXPECT_EQ(project.project().media[0].id, uuid(2));
    EXPECT_EQ(test::cueOrder(project.project()), std::vector<int>{12});
    EXPECT_TRUE(panel->selection().isEmpty());
    EXPECT_FALSE(panel->addCuesAction()->isEnabled());
    EXPECT_EQ(panel->list()->items(), QList<QUuid>{uuid(2)});

    // A single undo has to restore media and cues together, each in its old place, which shows
    // that the deletion was one step.
    project.undo().stack().undo();
    EXPECT_EQ(project.project().media.size(), 3U);
    EXPECT_EQ(test::cueOrder(project.project()), (std::vector<int>{11, 12, 13}));
    EXPECT_EQ(panel->list()->items(), (QList<QUuid>{uuid(1), uuid(2), uuid(3)}));
    EXPECT_TRUE(panel->row(uuid(3)));
}

TEST_F(MediaLibraryViewTest, ThumbnailShowsTheLiveOutlineWhileTheMediumIsOnAnOutput)
{
    test::ShowBuilder builder(1);
    builder.image(u("I"));
    engine.load(builder.show(), std::nullopt);
    Medium image = test::medium(1, Medium::Kind::image, u("I"));
    // The panel's medium must carry the same id as the one in the builder's show, or the thumbnail
    // could not be matched to what the engine plays.
    image.id = test::testID(u("medium I"));
    document.project.media = {image, test::medium(2, Medium::Kind::image)};
    makePanel();
    showPanel();
    MediaThumbnail* thumbnail = panel->row(image.id)->thumbnail();
    EXPECT_FALSE(thumbnail->isLive());

    // No refresh is called between starting and checking, so the thumbnail has to follow the
    // engine by itself. The second medium shows that the outline belongs to one row and not to the
    // whole list.
    engine.start(test::testID(u("I")));
    EXPECT_TRUE(thumbnail->isLive());
    EXPECT_FALSE(panel->row(uuid(2))->thumbnail()->isLive());
    engine.stopAll();
    EXPECT_FALSE(thumbnail->isLive());
}

TEST_F(MediaLibraryViewTest, ThumbnailCarriesTheMediumReferenceAndRowDragsReorder)
{
    threeMedia();
    makePanel();
    showPanel();
    // The caller owns the drag data, which is never handed to a drop here, hence the smart
    // pointer.
    const std::unique_ptr<QMimeData> payload(panel->row(uuid(2))->dragData());
    EXPECT_EQ(payload->formats(), QStringList{u("application/x-de.ostravelk.vorlane.medium-reference")});
    const QJsonDocument json = QJsonDocument::fromJson(payload->data(mediumReferenceFormat));
    ASSERT_TRUE(json.isObject());
    EXPECT_EQ(json.object().keys(), QStringList{u("id")});
    EXPECT_EQ(json.object().value(u("id")).toString(), uuid(2).toString(QUuid::WithoutBraces).toUpper());
    EXPECT_EQ(panel->row(uuid(2))->thumbnail()->toolTip(), u("In die Cue-Liste ziehen, um einen Cue anzulegen"));

    // A row drag carries no medium reference, so reordering the library cannot be mistaken for
    // dragging a medium to the cue list. The drop helper takes over the object, so it is not
    // deleted here.
    QMimeData* rows = panel->list()->rowsMimeData({0});
    EXPECT_FALSE(rows->hasFormat(mediumReferenceFormat));
    // Row 0 is dropped on the lower half of the last row, which means after it: A, B, C becomes B,
    // C, A.
    EXPECT_TRUE(dropOnLibrary(panel->list()->viewport(), rows, rowPoint(2, false)));
    EXPECT_EQ(mediaNames(), (QStringList{u("B"), u("C"), u("A")}));
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(panel->row(uuid(1))->nameLabel()->toolTip(), u("A")) << "rows follow the new order";
}

TEST_F(MediaLibraryViewTest, MediumWithoutFileShowsTheFailureAndStaysUsable)
{
    threeMedia();
    makePanel();
    showPanel();
    MediaRow* row = panel->row(uuid(1));
    ASSERT_TRUE(row);
    // Without a file there is no URL and the thumbnail fails, but the kind label comes from the
    // medium itself and the row can still be double-clicked into a cue.
    EXPECT_FALSE(row->thumbnail()->url());
    EXPECT_EQ(row->thumbnail()->state(), MediaThumbnail::State::failed);
    EXPECT_EQ(row->kindLabel()->text(), u("Bild"));
    EXPECT_EQ(panel->row(uuid(3))->kindLabel()->text(), u("Audio"));
    QTest::mouseDClick(row->nameLabel(), Qt::LeftButton);
    ASSERT_EQ(added.size(), 1);
    EXPECT_EQ(added.at(0), test::ids({1}));
}

TEST_F(MediaLibraryViewTest, RowsFollowChangedMediaWithoutBeingMadeAgain)
{
    threeMedia();
    makePanel();
    showPanel();
    // The pointer is kept so that it can be compared after the refresh: the same row must be
    // updated in place, not replaced.
    MediaRow* row = panel->row(uuid(2));
    document.project.media[1].displayName = u("Messefilm.mp4");
    panel->refresh();
    EXPECT_EQ(panel->row(uuid(2)), row);
    EXPECT_EQ(row->nameLabel()->toolTip(), u("Messefilm.mp4"));
    EXPECT_EQ(panel->header()->count(), 3);
}

TEST(MediaLibrarySymbolTest, HeaderAndEmptyStateSymbolsHaveIcons)
{
    // Icon theme settings apply to the whole process, so they are saved here and put back below
    // for the tests that follow.
    const QStringList searchPaths = QIcon::themeSearchPaths();
    const QString before = QIcon::themeName();
    QIcon::setThemeSearchPaths(searchPaths + QStringList{QStringLiteral("/usr/share/icons")});
    QIcon::setThemeName(QStringLiteral("breeze-dark"));
    for (const char16_t* symbol : {u"text.badge.plus", u"square.and.arrow.down", u"trash", u"plus"}) {
        // The breeze-dark theme has to be installed for this to pass. The check is an EXPECT,
        // which carries on after a failure, so the settings are restored in any case.
        const QString icon = systemSymbolIconName(symbol);
        EXPECT_TRUE(QIcon::hasThemeIcon(icon)) << icon.toStdString();
    }
    QIcon::setThemeName(before);
    QIcon::setThemeSearchPaths(searchPaths);
}

} // namespace
} // namespace vorlane

namespace vorlane {
namespace {

// A long library makes the rows of what is in view, not one widget per
// medium, and makes the others as they are scrolled to.
TEST_F(MediaLibraryViewTest, ALongLibraryMakesItsRowsAsTheyComeIntoView)
{
    for (int n = 1; n <= 2000; ++n) {
        document.project.media.push_back(test::medium(n, Medium::Kind::image, u("Bild %1").arg(n)));
    }
    makePanel();
    showPanel();
    // Counts the row widgets that really exist. The limits are loose because the number depends on
    // the row height and on how much the list prepares around a 500 pixel high panel; 2000 would
    // mean one per medium.
    const int made = int(panel->findChildren<MediaRow*>().size());
    EXPECT_GT(made, 0);
    EXPECT_LT(made, 200);
    ASSERT_NE(panel->row(uuid(1)), nullptr);
    // A medium whose row has not been made yet gives null, so code that calls row() in a long
    // library has to expect that.
    EXPECT_EQ(panel->row(uuid(2000)), nullptr);

    // The row is asked for right after scrolling, with no wait for events, so it must exist by
    // then.
    panel->list()->scrollToBottom();
    MediaRow* last = panel->row(uuid(2000));
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->nameLabel()->toolTip(), u("Bild 2000"));
    EXPECT_LT(int(panel->findChildren<MediaRow*>().size()), 400);
}

} // namespace
} // namespace vorlane
