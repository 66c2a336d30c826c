/*
 * Exercises the layer editor and its canvas at two levels. The editor tests keep the document in
 * the fixture and hand it over through a binding, so menus, buttons and imports are judged by the
 * layers that arrive in the cue and by the number of writes. The canvas tests work without an
 * editor: they send mouse events and pass the reported moves back as new content, which closes the
 * same loop the editor would. One further test runs the editor as a sheet over a window with a
 * started hotkey service and feeds it keys at window level.
 */
#include "Features/LayerEditor/LayerEditorView.h"

#include "Features/LayerEditor/LayerCanvas.h"
#include "Features/LayerEditor/LayerInspector.h"
#include "Rendering/PlayerLayerView.h"
#include "System/HotkeyService.h"
#include "app/RenderTestSupport.h"
#include "UI/ImportErrorAlert.h"
#include "UI/PanelHeader.h"
#include "support/EditingProjects.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

namespace vorlane {
namespace {

using Kind = Medium::Kind;

// The editor over cue 1 of a document the test keeps; every write is counted.
class LayerEditorViewTest : public ::testing::Test {
protected:
    LayerEditorViewTest()
    {
        // A video and a web medium but no image: the library menu therefore starts disabled, and a
        // first imported image becomes the third medium.
        document.project.media = {test::medium(10, Kind::video), test::medium(11, Kind::web)};
        document.project.cues = {test::cue(1)};
    }
    // Builds the editor, which is null until then, so a test can still prepare the document
    // beforehand. The setter replaces the whole document; references into the cue's layers taken
    // before an edit must not be used after it.
    void open()
    {
        const DocumentBinding binding{[this]() -> const ProjectDocument& { return document; },
            [this](ProjectDocument changed) {
                document = std::move(changed);
                ++writes;
            }};
        // The cue binding is derived from the document binding, so an edit of the cue ends in the
        // same setter and is counted in writes.
        editor = std::make_unique<LayerEditorView>(cueBinding(binding, test::uuid(1)), binding, std::nullopt);
    }
    const Cue& cue() const { return document.project.cues.front(); }
    // Compares the full label and returns null when no entry has it. Most callers trigger the
    // result directly, so their text has to match the menu's, including the ellipsis.
    QAction* menuEntry(QMenu* menu, const char* text) const
    {
        for (QAction* action : menu->actions()) {
            if (action->text() == QString::fromUtf8(text)) {
                return action;
            }
        }
        return nullptr;
    }
    // Gives the rows from top to bottom, which is the reverse of the order in which the cue stores
    // its layers.
    QStringList listed() const
    {
        QStringList rows;
        for (int i = 0; i < editor->layerList()->count(); ++i) {
            rows << editor->layerList()->item(i)->text();
        }
        return rows;
    }

    QTemporaryDir folder;
    ProjectDocument document;
    int writes = 0;
    std::unique_ptr<LayerEditorView> editor;
};

TEST_F(LayerEditorViewTest, ANewCueShowsNoLayersAndNothingChosen)
{
    open();
    EXPECT_EQ(editor->layerList()->count(), 0);
    EXPECT_EQ(editor->header()->count(), 0);
    EXPECT_EQ(editor->inspector(), nullptr);
    // isHidden() asks for the widget's own hidden state. isVisible() would be false for a child as
    // long as the editor itself is not on screen, and would tell nothing here.
    EXPECT_FALSE(editor->emptyState()->isHidden());
    EXPECT_EQ(editor->emptyState()->findChild<QLabel*>(QStringLiteral("emptyTitle"))->text(),
        QStringLiteral("Keine Ebene gewählt"));
    EXPECT_GE(editor->minimumWidth(), 1000);
    EXPECT_GE(editor->minimumHeight(), 560);
    // Only images are offered from the library.
    EXPECT_FALSE(editor->libraryMenu()->isEnabled());
    // Opening the editor must leave the document alone; even writing back an unchanged copy would
    // be counted.
    EXPECT_EQ(writes, 0);
}

TEST_F(LayerEditorViewTest, AddedLayersGoOnTopAreListedFirstAndChosen)
{
    open();
    menuEntry(editor->addMenu(), "Text")->trigger();
    menuEntry(editor->addMenu(), "QR-Code")->trigger();
    // One write for each added layer: choosing the new layer must not cause a further one.
    EXPECT_EQ(writes, 2);
    ASSERT_EQ(cue().layers.size(), 2u);
    EXPECT_TRUE(std::holds_alternative<Layer::QRCode>(cue().layers[1]->content)); // drawn on top
    // The cue stores its layers from bottom to top and the list shows them from top to bottom, so
    // the QR code at index 1 of the cue is row 0 here.
    EXPECT_EQ(listed(), (QStringList{"Leerer QR-Code", "Neuer Text"}));
    EXPECT_EQ(editor->header()->count(), 2);
    EXPECT_EQ(editor->selection(), cue().layers[1]->id);
    ASSERT_NE(editor->inspector(), nullptr);
    // The error correction row belongs to a QR code, so its presence shows that the inspector has
    // moved on from the text to the layer added last.
    EXPECT_TRUE(editor->inspector()->rowLabels().contains(QStringLiteral("Fehlerkorrektur")));
    EXPECT_TRUE(editor->emptyState()->isHidden());
}

TEST_F(LayerEditorViewTest, NewLayersHaveTheirFixedStartingValues)
{
    const Layer text = LayerEditorView::newText();
    const TextStyle& textStyle = std::get<Layer::Text>(text.content).style;
    EXPECT_EQ(textStyle.text, QStringLiteral("Neuer Text"));
    EXPECT_EQ(textStyle.size, 72.0);
    EXPECT_TRUE(textStyle.isBold);
    EXPECT_EQ(textStyle.fontName, std::nullopt);
    EXPECT_EQ(text.position, (RelativePoint{0.5, 0.5}));
    EXPECT_EQ(text.width, 0.6);

    const Layer clock = LayerEditorView::newClock();
    const ClockStyle& clockStyle = std::get<Layer::Clock>(clock.content).style;
    EXPECT_EQ(clockStyle.mode, ClockStyle::Mode::countdownToNextCue);
    // Minutes since midnight: 540 / 60 = 9, so the target starts at 09:00.
    EXPECT_EQ(clockStyle.targetMinute, 540);
    EXPECT_EQ(clockStyle.appearance.text, QStringLiteral("Beginn in "));
    EXPECT_EQ(clockStyle.appearance.size, 64.0);
    EXPECT_EQ(clockStyle.finishedText, QStringLiteral("Jetzt"));
    EXPECT_EQ(clockStyle.fallbackText, QStringLiteral("Kein weiterer Programmpunkt"));
    EXPECT_EQ(clock.position, (RelativePoint{0.5, 0.85}));
    EXPECT_EQ(clock.width, 0.8);

    const Layer code = LayerEditorView::newQRCode();
    const QRCodeStyle& codeStyle = std::get<Layer::QRCode>(code.content).style;
    EXPECT_EQ(codeStyle.text, QStringLiteral("https://"));
    EXPECT_EQ(codeStyle.correction, QRCodeStyle::Correction::medium);
    EXPECT_EQ(codeStyle.background, RGBAColor::white);
    EXPECT_EQ(code.position, (RelativePoint{0.88, 0.8}));
    EXPECT_EQ(code.width, 0.16);

    const Layer image = LayerEditorView::newImage(test::uuid(7));
    EXPECT_EQ(image.position, (RelativePoint{0.5, 0.5}));
    EXPECT_EQ(image.width, 0.3);
    for (const Layer& each : {text, clock, code, image, LayerEditorView::newLogo()}) {
        // Compared with a default-built animation, so the check is that the factories add nothing
        // of their own, whatever the defaults are.
        EXPECT_EQ(each.animation, LayerAnimation{});
    }
    // Layers are chosen and removed by id, so two calls must not hand out the same one.
    EXPECT_NE(text.id, LayerEditorView::newText().id);
}

TEST_F(LayerEditorViewTest, DeletingTheChosenLayerClearsTheChoiceAnotherKeepsIt)
{
    open();
    menuEntry(editor->addMenu(), "Text")->trigger();
    menuEntry(editor->addMenu(), "Vorlane-Logo")->trigger();
    menuEntry(editor->addMenu(), "Uhr / Countdown")->trigger();
    // The ids are copied because the removals below replace the document. The indices count from
    // the bottom: text 0, logo 1, clock 2, and the clock is chosen because it was added last.
    const QUuid text = cue().layers[0]->id;
    const QUuid clock = cue().layers[2]->id;
    ASSERT_EQ(editor->selection(), clock);

    editor->remove(text); // as its row's "Löschen"
    EXPECT_EQ(editor->selection(), clock);
    EXPECT_EQ(cue().layers.size(), 2u);

    // The delete command of the list removes the chosen one.
    QAction* deletion = editor->layerList()->actions().value(0);
    // value(0) gives null when the list has no action, so a missing command ends the test here
    // instead of failing on an index out of range.
    ASSERT_NE(deletion, nullptr);
    deletion->trigger();
    EXPECT_EQ(editor->selection(), std::nullopt);
    ASSERT_EQ(cue().layers.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<Layer::Logo>(cue().layers[0]->content));
    EXPECT_FALSE(editor->emptyState()->isHidden());
    deletion->trigger(); // nothing chosen: nothing removed
    EXPECT_EQ(cue().layers.size(), 1u);
}

TEST_F(LayerEditorViewTest, AnImageFileBecomesOneMediumAndOneChosenLayer)
{
    const QUrl picture = test::writePicture(folder, QStringLiteral("Plakat.png"), QSize(64, 36), Qt::red);
    open();
    editor->addImage(picture.toLocalFile());
    // The two media of the fixture plus the imported picture.
    ASSERT_EQ(document.project.media.size(), 3u);
    const Medium& added = document.project.media.back();
    EXPECT_EQ(added.kind, Kind::image);
    ASSERT_EQ(cue().layers.size(), 1u);
    const Layer& layer = cue().layers.front();
    EXPECT_EQ(std::get<Layer::Image>(layer.content).mediumID, added.id);
    EXPECT_EQ(layer.width, 0.3);
    EXPECT_EQ(editor->selection(), layer.id);
    EXPECT_TRUE(editor->importErrors().messages().isEmpty());
    // Now the library offers it.
    EXPECT_TRUE(editor->libraryMenu()->isEnabled());
    EXPECT_EQ(editor->libraryMenu()->actions().size(), 1);
}

TEST_F(LayerEditorViewTest, TheImageDialogOffersPicturesInOneFilterAndReusesALibraryImage)
{
    const QUrl picture = test::writePicture(folder, QStringLiteral("Plakat.png"), QSize(64, 36), Qt::red);
    // The copy has the same bytes under another name, so finding the picture in the library again
    // has to depend on the content and not on the file name.
    ASSERT_TRUE(QFile::copy(picture.toLocalFile(), folder.filePath(QStringLiteral("Kopie.png"))));
    test::writePicture(folder, QStringLiteral("Anderes.jpg"), QSize(64, 36), Qt::blue);
    open();
    editor->show();
    // The clicks below go to the real button, menu and dialog, which need a window on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
    editor->addImage(picture.toLocalFile());
    ASSERT_EQ(document.project.media.size(), 3u);
    const QUuid held = document.project.media.back().id;

    QToolButton* add = nullptr;
    // The add button is recognised by the menu it carries, so the test does not depend on its
    // caption or its place.
    for (QToolButton* button : editor->findChildren<QToolButton*>()) {
        if (button->menu() == editor->addMenu()) {
            add = button;
        }
    }
    ASSERT_NE(add, nullptr);
    // Picks a file as the operator does: "+", "Bild aus Datei …", the name, "Öffnen".
    const auto pickFile = [&](const QString& name) {
        // A tool button runs its menu in a nested event loop, so the click that opens it returns
        // after the menu has closed. The choice is therefore scheduled beforehand and made from
        // inside that loop 50 ms later.
        QTimer::singleShot(50, editor.get(), [this] {
            QMenu* menu = editor->addMenu();
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menuEntry(menu, "Bild aus Datei …")).center());
        });
        QTest::mouseClick(add, Qt::LeftButton);
        QFileDialog* dialog = editor->imagePicker();
        if (!dialog || !QTest::qWaitForWindowExposed(dialog)) {
            // An ASSERT returns without a value and cannot be used in a function that returns a
            // string, so the failure is recorded and an empty filter returned.
            ADD_FAILURE() << "no image dialog";
            return QString();
        }
        const QString filter = dialog->selectedNameFilter();
        dialog->setDirectory(folder.path());
        // The object names of this field and of the button box belong to Qt's own file dialog. A
        // native dialog has no such child widgets, so both lookups depend on the picker not being
        // native.
        auto* typed = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        typed->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(typed, name);
        QTest::mouseClick(
            dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Open),
            Qt::LeftButton);
        // The selected filter must be the whole list, so there is no second one to switch to.
        EXPECT_EQ(dialog->nameFilters(), QStringList{filter});
        // From here on the dialog pointer must not be used. Waiting also lets the next call start
        // without an old picker.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !editor->imagePicker(); })); // closed and gone
        return filter;
    };

    const QString filter = pickFile(QStringLiteral("Kopie.png"));
    EXPECT_TRUE(filter.startsWith(QStringLiteral("Bilder ("))) << filter.toStdString();
    for (const char* pattern : {"*.png", "*.jpg", "*.jpeg", "*.bmp"}) {
        EXPECT_TRUE(filter.contains(QString::fromLatin1(pattern))) << pattern;
    }
    ASSERT_EQ(cue().layers.size(), 2u);
    EXPECT_EQ(document.project.media.size(), 3u) << "the same picture is in the library already";
    // The new layer refers to the medium imported first, so the copy gave a layer without a medium
    // of its own.
    EXPECT_EQ(std::get<Layer::Image>(cue().layers.back()->content).mediumID, held);

    pickFile(QStringLiteral("Anderes.jpg"));
    ASSERT_EQ(document.project.media.size(), 4u);
    ASSERT_EQ(cue().layers.size(), 3u);
    EXPECT_EQ(std::get<Layer::Image>(cue().layers.back()->content).mediumID, document.project.media.back().id);
}

TEST_F(LayerEditorViewTest, AFileThatCannotBeImportedChangesNothingAndSaysWhy)
{
    open();
    const ProjectDocument before = document;
    editor->addImage(folder.filePath(QStringLiteral("gibt-es-nicht.png")));
    EXPECT_EQ(document.project, before.project);
    // The count also rules out a write that stored an unchanged document, which the comparison
    // above would not notice.
    EXPECT_EQ(writes, 0);
    EXPECT_TRUE(cue().layers.empty());
    EXPECT_EQ(editor->importErrors().messages().size(), 1);
    // The box may be null, so its text is checked when there is one; the list of messages is the
    // firm condition.
    if (QMessageBox* box = editor->importErrors().box()) {
        EXPECT_EQ(box->text(), QStringLiteral("Nicht alle Dateien wurden übernommen"));
    }
    editor->importErrors().setMessages({});
}

TEST_F(LayerEditorViewTest, ThePreviewButtonsSwitchTheHint)
{
    open();
    EXPECT_EQ(editor->hint()->text(), QStringLiteral("Ebenen mit der Maus verschieben."));
    EXPECT_FALSE(editor->previewButton()->isHidden());
    EXPECT_TRUE(editor->stopButton()->isHidden());
    editor->previewButton()->click();
    EXPECT_TRUE(editor->isPreviewing());
    EXPECT_EQ(editor->hint()->text(), QStringLiteral("Vorschau läuft wie auf dem Ausgang."));
    EXPECT_TRUE(editor->previewButton()->isHidden());
    EXPECT_FALSE(editor->restartButton()->isHidden());
    // Restarting runs the preview again without leaving it, so the state must still be previewing
    // afterwards.
    editor->restartButton()->click();
    EXPECT_TRUE(editor->isPreviewing());
    editor->stopButton()->click();
    EXPECT_FALSE(editor->isPreviewing());
    EXPECT_EQ(editor->hint()->text(), QStringLiteral("Ebenen mit der Maus verschieben."));
}

TEST_F(LayerEditorViewTest, ChoosingARowShowsItsInspectorAndEditsGoIntoTheCue)
{
    open();
    menuEntry(editor->addMenu(), "Text")->trigger();
    menuEntry(editor->addMenu(), "Vorlane-Logo")->trigger();
    // Row and layer index run in opposite directions: with two layers, row 1 stands for index 2 -
    // 1 - 1 = 0, the text.
    editor->layerList()->item(1)->setSelected(true); // the text, listed last
    EXPECT_EQ(editor->selection(), cue().layers[0]->id);
    ASSERT_NE(editor->inspector(), nullptr);
    EXPECT_TRUE(editor->inspector()->rowLabels().contains(QStringLiteral("Schrift")));
    // The two added layers are already on the count, so the click is measured against the present
    // value.
    const int before = writes;
    editor->inspector()->findChild<QPushButton*>(QStringLiteral("centreButton"))->click();
    EXPECT_EQ(writes, before + 1); // one write each
}

// Sends one mouse event to the canvas at a point of its picture.
void sendMouse(LayerCanvas& canvas, QEvent::Type type, QPointF point)
{
    // Qt reports the buttons still held after the event, so a release carries none, while a press
    // and a move carry the left one.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, point, canvas.mapToGlobal(point), Qt::LeftButton, held, Qt::NoModifier);
    // sendEvent() delivers before it returns, so tests can read the choice and the moves on the
    // next line.
    QApplication::sendEvent(&canvas, &event);
}

// A canvas of 640 × 360 points with two layers that overlap, as the editor drives it.
class LayerCanvasTest : public ::testing::Test {
protected:
    LayerCanvasTest() : canvas(&render.services)
    {
        Layer text = Layer::text(QStringLiteral("Willkommen"));
        Layer code = Layer::qrCode(QStringLiteral("https://example.com"));
        // The code is centred over the text and kept narrow, so there is a spot where both lie and
        // a stretch at the left where the text lies alone. The click tests need both.
        code.position = RelativePoint{0.5, 0.5};
        code.width = 0.1;
        layers = {RenderLayer{text}, RenderLayer{code}};
        canvas.onSelect = [this](const std::optional<QUuid>& id) { selected = id; };
        canvas.onMove = [this](const QUuid& id, RelativePoint point) {
            moves.emplace_back(id, point);
            for (RenderLayer& layer : layers) {
                // Matched by id, as the canvas reports which layer moved and not its index.
                if (layer.id() == id) {
                    layer.layer.edit().position = point; // written back as the editor does
                }
            }
            // The moved layers go back into the canvas in the middle of a drag. A drag measured
            // from the layer's present place would add its steps up, which the drag test can
            // detect because of this.
            canvas.setContent(std::nullopt, layers);
        };
        canvas.setContent(std::nullopt, layers);
        canvas.resize(640, 360);
        canvas.show();
        // The frames appear some time after show(), and frameOf() needs both of them to exist.
        // EXPECT is used because ASSERT cannot return from a constructor.
        EXPECT_TRUE(QTest::qWaitFor([this] { return canvas.layerFrames().size() == 2; }));
    }
    // The index follows the layers vector: 0 is the text, 1 the code above it.
    QRectF frameOf(int index) const { return canvas.layerFrames().at(index).drawn; }

    QTemporaryDir folder;
    // Must stay above the canvas, which is given the address of its services: members are built in
    // this order and destroyed in reverse, so the services outlive the canvas.
    test::TestRenderServices render;
    LayerCanvas canvas;
    std::vector<RenderLayer> layers;
    // Starts as a null id and not as nullopt, so a click on nothing, which reports nullopt, can be
    // told from a click that reported no choice at all.
    std::optional<QUuid> selected = QUuid();
    std::vector<std::pair<QUuid, RelativePoint>> moves;
};

TEST_F(LayerCanvasTest, AClickTakesTheTopLayerThePaddingOrNothing)
{
    EXPECT_EQ(canvas.pictureRect(), QRectF(0, 0, 640, 360));
    sendMouse(canvas, QEvent::MouseButtonPress, {320, 180});
    sendMouse(canvas, QEvent::MouseButtonRelease, {320, 180});
    EXPECT_EQ(selected, layers[1].id()); // the code lies over the text
    const QRectF text = frameOf(0);
    // Two points outside the drawn text, where a click still has to count as a hit on it.
    const QPointF margin(text.left() - 2, text.center().y());
    sendMouse(canvas, QEvent::MouseButtonPress, margin);
    sendMouse(canvas, QEvent::MouseButtonRelease, margin);
    EXPECT_EQ(selected, layers[0].id());
    // Near the corner, clear of both layers and their padding, so the choice must be cleared.
    sendMouse(canvas, QEvent::MouseButtonPress, {20, 20});
    sendMouse(canvas, QEvent::MouseButtonRelease, {20, 20});
    EXPECT_EQ(selected, std::nullopt);
    EXPECT_TRUE(moves.empty());
}

TEST_F(LayerCanvasTest, ADragMovesByTheShareOfTheCanvasFromWhereItBegan)
{
    const QPointF start(320, 180);
    sendMouse(canvas, QEvent::MouseButtonPress, start);
    sendMouse(canvas, QEvent::MouseMove, start + QPointF(6, 0)); // under 10 points
    EXPECT_TRUE(moves.empty());
    sendMouse(canvas, QEvent::MouseMove, start + QPointF(32, 0));
    // The offset counts from the press: 64 / 640 = 0.1, so x becomes 0.5 + 0.1 = 0.6. Added to the
    // 0.55 reached by the step before, it would be 0.65.
    sendMouse(canvas, QEvent::MouseMove, start + QPointF(64, 0));
    sendMouse(canvas, QEvent::MouseButtonRelease, start + QPointF(64, 0));
    // The moves by 32 and 64 points are reported; the one by 6 points and the release add nothing.
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves.back().first, layers[1].id());
    EXPECT_NEAR(moves.back().second.x, 0.6, 1e-9); // not 0.65: the start stays fixed
    EXPECT_NEAR(moves.back().second.y, 0.5, 1e-9);
    EXPECT_EQ(selected, layers[1].id()); // dragging chose it

    moves.clear();
    // Read again because the first drag has moved the code away from the middle.
    const QPointF code = frameOf(1).center();
    sendMouse(canvas, QEvent::MouseButtonPress, code);
    // Far past two edges: 960 / 640 = 1.5 to the right and 400 / 360, about 1.1, upwards. Both
    // exceed the room left, so the position has to stop at x 1 and y 0.
    sendMouse(canvas, QEvent::MouseMove, code + QPointF(960, -400));
    sendMouse(canvas, QEvent::MouseButtonRelease, code + QPointF(960, -400));
    ASSERT_EQ(moves.size(), 1u);
    // Compared exactly, since a limited coordinate is the limit itself and not the result of a
    // division.
    EXPECT_EQ(moves.back().second.x, 1.0);
    EXPECT_EQ(moves.back().second.y, 0.0);
}

TEST_F(LayerCanvasTest, AShortMovementOnlyChooses)
{
    const QRectF text = frameOf(0);
    // Ten points inside the left edge of the text, where the code does not cover it.
    const QPointF point(text.left() + 10, text.center().y());
    sendMouse(canvas, QEvent::MouseButtonPress, point);
    // The straight distance of this step is about 7.1 points, which is below the 10 a drag needs.
    sendMouse(canvas, QEvent::MouseMove, point + QPointF(5, 5));
    sendMouse(canvas, QEvent::MouseButtonRelease, point + QPointF(5, 5));
    EXPECT_TRUE(moves.empty());
    EXPECT_EQ(selected, layers[0].id());
}

TEST_F(LayerCanvasTest, DraggingWhileThePreviewRunsKeepsItRunning)
{
    canvas.setAnimationStart(render.clock.now());
    const QPointF start(320, 180);
    sendMouse(canvas, QEvent::MouseButtonPress, start);
    // 36 of 360 points are a tenth of the height, so y goes from 0.5 to 0.6.
    sendMouse(canvas, QEvent::MouseMove, start + QPointF(0, 36));
    sendMouse(canvas, QEvent::MouseButtonRelease, start + QPointF(0, 36));
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_NEAR(moves.back().second.y, 0.6, 1e-9);
    // A start time that is still a number shows that the setContent() call made during the drag
    // did not end the preview.
    EXPECT_FALSE(std::isnan(canvas.scene().startedAt()));
}

TEST_F(LayerCanvasTest, AVideoPlaysMutedOnASourceOfTheCanvasOwn)
{
    // The test's services know no video playback: the canvas must not wait
    // for the engine to play the cue's video.
    ASSERT_EQ(render.services.videos(), nullptr);
    PlayableMedium video;
    video.medium.kind = Medium::Kind::video;
    // The test never creates this file. The checks concern the player's source, its muting and its
    // url, not a decoded picture.
    video.url = QUrl::fromLocalFile(folder.filePath(QStringLiteral("film.mp4")));
    canvas.setContent(video, layers);
    PlayerLayerView* player = nullptr;
    // The player need not exist yet when setContent() returns, so the scene is searched again
    // until it turns up.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        player = canvas.rootObject()->findChild<PlayerLayerView*>();
        return player != nullptr;
    }));
    EXPECT_TRUE(player->hasSource());
    EXPECT_TRUE(player->isMuted());
    EXPECT_EQ(player->url(), video.url);
}

// The show goes on while layers are edited: the playback keys and Strg+.
// reach it from the sheet, as from the output setup; a text being typed keeps
// its letters.
TEST_F(LayerEditorViewTest, PlaybackKeysAndTheEmergencyStopReachTheShowWhileTheSheetIsOpen)
{
    // Declared before the service, whose actions hold a reference to it, so it outlives them.
    QStringList calls;
    HotkeyService hotkeys;
    // The action captures the key by value because the loop variable changes, and the list by
    // reference so that all calls end up in one order.
    for (const char16_t* key : {u" ", u"b"}) {
        hotkeys.setAction(QString::fromUtf16(key), [&calls, key] {
            calls << QString::fromUtf16(key);
            return true;
        });
    }
    hotkeys.setEmergencyStop([&calls] { calls << QStringLiteral("stop"); });
    hotkeys.start();

    QWidget window;
    window.resize(1100, 700);
    window.show();
    // A binding of its own, without the count, because the sheet here needs a parent window and
    // open() gives it none.
    const DocumentBinding binding{[this]() -> const ProjectDocument& { return document; },
        [this](ProjectDocument changed) { document = std::move(changed); }};
    // Declared after its parent and so destroyed before it; otherwise the parent would try to
    // delete a child that lives on the stack.
    LayerEditorView sheet(cueBinding(binding, test::uuid(1)), binding, std::nullopt, nullptr, &window);
    sheet.open();
    sheet.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
    // A focused button takes the space key as a click, and a click on this one closes the editor.
    // That makes the space below a real contest between button and hotkey.
    sheet.doneButton()->setFocus();
    const auto press = [&sheet](Qt::Key key, const QString& text, Qt::KeyboardModifiers modifiers = {}) {
        // Feeds the key in at the window, as one from the platform arrives, instead of handing it
        // to a chosen widget. The hotkey service thus gets its chance before the focused button.
        qt_handleKeyEvent(sheet.windowHandle(), QEvent::KeyPress, key, modifiers, text);
        qt_handleKeyEvent(sheet.windowHandle(), QEvent::KeyRelease, key, modifiers, text);
        QCoreApplication::processEvents();
    };
    press(Qt::Key_Space, QStringLiteral(" "));
    press(Qt::Key_B, QStringLiteral("b"));
    press(Qt::Key_Period, QStringLiteral("."), Qt::ControlModifier);
    EXPECT_EQ(calls, (QStringList{QStringLiteral(" "), QStringLiteral("b"), QStringLiteral("stop")}));
    // Space went to the show, not to the focused "Fertig".
    EXPECT_TRUE(sheet.isVisible());
}

} // namespace
} // namespace vorlane
