/*
 * Feeds key events in at window system level and checks who gets each one: an action handler, the
 * emergency stop or the focused widget. The fixture's handlers write their key text to calls,
 * while its KeyRecorder lists the presses that got past the service, so tests mostly compare these
 * two lists. A handler answering false declines the key, which then goes on to the focused widget,
 * except while the cover check says true. The window must be active and the focus set before a
 * press is sent.
 */
#include "System/HotkeyService.h"

#include "app/KeyRecorder.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QQuickItem>
#include <QQuickWidget>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

namespace vorlane {
namespace {

using test::KeyRecorder;

// Sends a key press and release the way the window system does: to the focus
// window, which passes it on to the focused widget.
void press(QWindow* window, Qt::Key key, const QString& text, Qt::KeyboardModifiers modifiers = {},
    bool isAutoRepeat = false)
{
    // A repeat carries its flag on press and release alike. A call without the flag sends a
    // complete key stroke, its release included.
    qt_handleKeyEvent(window, QEvent::KeyPress, key, modifiers, text, isAutoRepeat);
    qt_handleKeyEvent(window, QEvent::KeyRelease, key, modifiers, text, isAutoRepeat);
    // Delivers whatever the key event left queued, so a test can check results right after the
    // call.
    QCoreApplication::processEvents();
}

// Returns false if the window does not become active in time. Callers assert on it, because focus
// inside an inactive window would not decide where keys go.
bool showActive(QWidget& widget)
{
    widget.show();
    widget.activateWindow();
    return QTest::qWaitForWindowActive(&widget);
}

class HotkeyServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The layout makes the window the parent of all three widgets, so the raw pointers stay
        // good as long as the window does.
        auto* layout = new QVBoxLayout(&window);
        recorder = new KeyRecorder;
        field = new QLineEdit;
        readOnlyField = new QLineEdit(QStringLiteral("fest"));
        readOnlyField->setReadOnly(true);
        layout->addWidget(recorder);
        layout->addWidget(field);
        layout->addWidget(readOnlyField);
        ASSERT_TRUE(showActive(window));
        // The recorder has the focus unless a test moves it, so keys the service lets through show
        // up there.
        recorder->setFocus();

        service = std::make_unique<HotkeyService>();
        // Each handler answers as the application's would: Space declines as
        // when no playhead is set.
        for (const auto& [text, answer] : {std::pair{u"b", true}, {u"⇧b", true}, {u" ", false}, {u"\x1b", true}}) {
            // The text is captured by value because the handler runs long after the loop has moved
            // on.
            service->setAction(QString::fromUtf16(text), [this, text = QString::fromUtf16(text), answer = answer] {
                // Recorded before answering, so a declined key such as Space counts as a call too.
                calls << text;
                return answer;
            });
        }
        service->start();
    }

    QWindow* handle() { return window.windowHandle(); }

    QWidget window;
    KeyRecorder* recorder = nullptr;
    QLineEdit* field = nullptr;
    QLineEdit* readOnlyField = nullptr;
    // Declared after the window and so destroyed before it: no keys are watched while the widgets
    // go away.
    std::unique_ptr<HotkeyService> service;
    QStringList calls;
};

TEST_F(HotkeyServiceTest, KeyTextIsLowerCaseWithShiftMarkInFront)
{
    EXPECT_EQ(HotkeyService::keyText(u"B", false), QStringLiteral("b"));
    EXPECT_EQ(HotkeyService::keyText(u"L", true), QStringLiteral("⇧l"));
    // A space has no case, so only the mark in front changes it.
    EXPECT_EQ(HotkeyService::keyText(u" ", true), QStringLiteral("⇧ "));
}

TEST_F(HotkeyServiceTest, KeysReachTheirHandlerOnlyWithoutCommandModifiers)
{
    struct Case {
        const char* name;
        Qt::Key key;
        const char16_t* text;
        Qt::KeyboardModifiers modifiers;
        const char16_t* handler; // empty: no handler runs
        bool goesOn; // the focused widget sees the press
    };
    // The mark comes from the Shift modifier and not from the case of the letter: "B" with Shift
    // becomes "⇧b", while "B" from Caps Lock becomes "b". The keypad flag does not count as a
    // command modifier. Escape is found by its key even if the event brings no text, and
    // Shift-Space is not answered by the entry for Space.
    const Case cases[] = {
        {"B", Qt::Key_B, u"b", Qt::NoModifier, u"b", false},
        {"Shift-B", Qt::Key_B, u"B", Qt::ShiftModifier, u"⇧b", false},
        {"B with Caps Lock", Qt::Key_B, u"B", Qt::NoModifier, u"b", false},
        {"B from the keypad flag", Qt::Key_B, u"b", Qt::KeypadModifier, u"b", false},
        {"Ctrl-B", Qt::Key_B, u"\x02", Qt::ControlModifier, u"", true},
        {"Alt-B", Qt::Key_B, u"b", Qt::AltModifier, u"", true},
        {"Meta-B", Qt::Key_B, u"b", Qt::MetaModifier, u"", true},
        {"AltGr-B", Qt::Key_B, u"”", Qt::GroupSwitchModifier, u"", true},
        {"Ctrl-Shift-B", Qt::Key_B, u"\x02", Qt::ControlModifier | Qt::ShiftModifier, u"", true},
        {"Space declined by its handler", Qt::Key_Space, u" ", Qt::NoModifier, u" ", true},
        {"Shift-Space without entry", Qt::Key_Space, u" ", Qt::ShiftModifier, u"", true},
        {"P without entry", Qt::Key_P, u"p", Qt::NoModifier, u"", true},
        {"Esc", Qt::Key_Escape, u"\x1b", Qt::NoModifier, u"\x1b", false},
        {"Esc without its character", Qt::Key_Escape, u"", Qt::NoModifier, u"\x1b", false},
        {"Shift alone", Qt::Key_Shift, u"", Qt::ShiftModifier, u"", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both lists are shared by all cases and must start empty for each.
        calls.clear();
        recorder->pressed.clear();
        press(handle(), c.key, QString::fromUtf16(c.text), c.modifiers);
        const QString handler = QString::fromUtf16(c.handler);
        // An empty handler text means that no call may appear; otherwise exactly one must.
        EXPECT_EQ(calls, handler.isEmpty() ? QStringList() : QStringList{handler});
        EXPECT_EQ(recorder->pressed.size(), c.goesOn ? 1 : 0);
    }
}

TEST_F(HotkeyServiceTest, TextFieldBeingEditedGetsTheKeyButAReadOnlyOneDoesNot)
{
    field->setFocus();
    press(handle(), Qt::Key_B, QStringLiteral("b"));
    // Space has a handler too, but the field must get it, or nobody could type a blank.
    press(handle(), Qt::Key_Space, QStringLiteral(" "));
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(field->text(), QStringLiteral("b "));

    // A read-only field cannot take the letter, so the handler runs as if no text field had the
    // focus.
    readOnlyField->setFocus();
    press(handle(), Qt::Key_B, QStringLiteral("b"));
    EXPECT_EQ(calls, QStringList{QStringLiteral("b")});
}

TEST_F(HotkeyServiceTest, TextFieldOfAnEmbeddedQtQuickSceneGetsTheKey)
{
    QQuickWidget scene;
    scene.setResizeMode(QQuickWidget::SizeRootObjectToView);
    QQmlComponent component(scene.engine());
    component.setData("import QtQuick\nTextInput { width: 100; height: 20; focus: true }", QUrl());
    // A QML error gives no object; the assertion then prints the component's own message.
    auto* input = qobject_cast<QQuickItem*>(component.create());
    ASSERT_NE(input, nullptr) << component.errorString().toStdString();
    scene.setContent(QUrl(), &component, input);
    scene.resize(120, 40);
    ASSERT_TRUE(showActive(scene));
    // Focus is needed at two levels: the widget within its window and the item within the scene.
    scene.setFocus();
    input->forceActiveFocus();

    press(scene.windowHandle(), Qt::Key_B, QStringLiteral("b"));
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(input->property("text").toString(), QStringLiteral("b"));

    // Without a text field in focus each key is offered once, although the
    // scene hands every press it gets to a hidden window of its own.
    input->setFocus(false);
    press(scene.windowHandle(), Qt::Key_B, QStringLiteral("b"));
    press(scene.windowHandle(), Qt::Key_Space, QStringLiteral(" "));
    // Space is declined and goes on into the scene, yet it must not be offered again on the way.
    EXPECT_EQ(calls, (QStringList{QStringLiteral("b"), QStringLiteral(" ")}));
}

TEST_F(HotkeyServiceTest, ModalDialogGetsEveryKey)
{
    QDialog dialog(&window);
    auto* dialogRecorder = new KeyRecorder;
    (new QVBoxLayout(&dialog))->addWidget(dialogRecorder);
    dialog.setModal(true);
    ASSERT_TRUE(showActive(dialog));
    dialogRecorder->setFocus();

    press(dialog.windowHandle(), Qt::Key_Space, QStringLiteral(" "));
    press(dialog.windowHandle(), Qt::Key_B, QStringLiteral("b"));
    // Both keys have handlers, so an empty list shows that the modal dialog keeps them from the
    // service's table.
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(dialogRecorder->pressed, (QStringList{QStringLiteral(" "), QStringLiteral("b")}));

    dialog.close();
    // The main window has to be active again before it can show that the handlers are back in use.
    ASSERT_TRUE(showActive(window));
    press(handle(), Qt::Key_B, QStringLiteral("b"));
    EXPECT_EQ(calls, QStringList{QStringLiteral("b")});
}

TEST_F(HotkeyServiceTest, HeldKeyActsOnceAndARepeatedDeclinedKeyGoesOn)
{
    press(handle(), Qt::Key_B, QStringLiteral("b"));
    for (int i = 0; i < 3; ++i) {
        // The first call already sent an unmarked release, so the repeat flag alone tells these
        // from three new key strokes.
        press(handle(), Qt::Key_B, QStringLiteral("b"), {}, true);
    }
    EXPECT_EQ(calls, QStringList{QStringLiteral("b")});
    EXPECT_TRUE(recorder->pressed.isEmpty());

    // Space is declined: the focused widget gets the press and every repeat.
    calls.clear();
    press(handle(), Qt::Key_Space, QStringLiteral(" "));
    press(handle(), Qt::Key_Space, QStringLiteral(" "), {}, true);
    EXPECT_EQ(calls, QStringList{QStringLiteral(" ")});
    // Two presses reach the widget, the first and its repeat, although the handler was asked only
    // once.
    EXPECT_EQ(recorder->pressed.size(), 2);

    // A new press after another key acts again.
    press(handle(), Qt::Key_B, QStringLiteral("b"));
    EXPECT_EQ(calls, (QStringList{QStringLiteral(" "), QStringLiteral("b")}));
}

TEST_F(HotkeyServiceTest, WatchesFromTheFirstStartUntilItIsGone)
{
    // The fixture has started the service already; a second start must not make one press count
    // twice.
    service->start();
    press(handle(), Qt::Key_B, QStringLiteral("b"));
    EXPECT_EQ(calls.size(), 1);

    // Never started, so its action for P must not run and the key reaches the recorder.
    HotkeyService idle;
    idle.setAction(QStringLiteral("p"), [this] {
        calls << QStringLiteral("p");
        return true;
    });
    press(handle(), Qt::Key_P, QStringLiteral("p"));
    EXPECT_EQ(calls.size(), 1);
    EXPECT_EQ(recorder->pressed, QStringList{QStringLiteral("p")});

    service.reset();
    press(handle(), Qt::Key_B, QStringLiteral("b"));
    EXPECT_EQ(calls.size(), 1);
    // P from before and now B, which nothing intercepts once the service is gone.
    EXPECT_EQ(recorder->pressed.size(), 2);
}

// The menu's own Strg+. cannot reach through a modal dialog or an open menu;
// the service stops the show from each of them, once per press.
TEST_F(HotkeyServiceTest, CtrlPeriodStopsTheShowWhateverDialogOrMenuIsOpen)
{
    int stops = 0;
    service->setEmergencyStop([&stops] { ++stops; });

    QDialog sheet(&window);
    sheet.setWindowModality(Qt::WindowModal);
    auto* sheetField = new QLineEdit(&sheet);
    QMessageBox alert(QMessageBox::Warning, QStringLiteral("Vorlane"), QStringLiteral("Nicht alle Dateien wurden übernommen"),
        QMessageBox::Ok, &window);
    QFileDialog files(&window);
    // Keeps the dialog a Qt widget, so it has a window handle that can receive the test's key
    // events.
    files.setOption(QFileDialog::DontUseNativeDialog);
    QMenu menu(&window);
    menu.addAction(QStringLiteral("Starten"));

    // Without a focus widget, the focus stays wherever the shown window puts it. The popup is
    // marked because it is opened by another call and does not become the target of the key
    // presses.
    const struct {
        const char* name;
        QWidget* shown;
        bool isPopup;
        QWidget* focus;
    } cases[] = {
        {"no dialog, focus in a field", nullptr, false, field},
        {"a sheet with the focus in its field", &sheet, false, sheetField},
        {"an alert", &alert, false, nullptr},
        {"a file dialog", &files, false, nullptr},
        {"a popup menu", &menu, true, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        stops = 0;
        // Stays the main window for the case without a dialog and for the menu; a dialog replaces
        // it with its own window.
        QWindow* target = handle();
        if (c.shown != nullptr && c.isPopup) {
            menu.popup(window.mapToGlobal(QPoint(10, 10)));
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
        } else if (c.shown != nullptr) {
            static_cast<QDialog*>(c.shown)->open();
            ASSERT_TRUE(showActive(*c.shown));
            target = c.shown->windowHandle();
            // Waits for the focus window as well, since the service may otherwise see the key
            // while the main window still counts as focused.
            ASSERT_TRUE(QTest::qWaitFor([target] { return QGuiApplication::focusWindow() == target; }));
        }
        if (c.focus != nullptr) {
            c.focus->setFocus();
        }
        press(target, Qt::Key_Period, QStringLiteral("."), Qt::ControlModifier);
        // The repeat of a held key must not stop the show a second time, hence one stop below.
        press(target, Qt::Key_Period, QStringLiteral("."), Qt::ControlModifier, true);
        EXPECT_EQ(stops, 1);
        // Stopping must leave the dialog or menu open.
        EXPECT_TRUE(c.shown == nullptr || c.shown->isVisible());
        if (c.shown != nullptr) {
            // Closed before the next round, as a modal dialog left open would block the main
            // window.
            c.shown->close();
        }
        ASSERT_TRUE(showActive(window));
    }
    EXPECT_TRUE(calls.isEmpty());
    // In the first case the cursor was in this field, so the key must not have typed a period.
    EXPECT_TRUE(field->text().isEmpty());
}

TEST_F(HotkeyServiceTest, WhileCoveredEveryKeyGoesToTheTableAndNothingReachesTheFocus)
{
    // Captured by reference and changed further down: the service has to ask at the time of a key
    // press, not once when the check is set.
    bool isCovered = true;
    service->setCoverCheck([&isCovered] { return isCovered; });
    const struct {
        const char* name;
        QWidget* focus;
    } places[] = {{"a text field being edited", field}, {"another widget", recorder}};
    for (const auto& place : places) {
        SCOPED_TRACE(place.name);
        calls.clear();
        recorder->pressed.clear();
        place.focus->setFocus();
        press(handle(), Qt::Key_B, QStringLiteral("b"));
        press(handle(), Qt::Key_Escape, QStringLiteral("\x1b"));
        // Declined by its handler, unknown, held down: swallowed all the same.
        press(handle(), Qt::Key_Space, QStringLiteral(" "));
        press(handle(), Qt::Key_X, QStringLiteral("x"));
        press(handle(), Qt::Key_X, QStringLiteral("x"), {}, true);
        press(handle(), Qt::Key_Down, QString());
        // Six presses, three calls. B, Escape and Space have entries, while X, its repeat and the
        // arrow key have none and simply vanish.
        EXPECT_EQ(calls, (QStringList{QStringLiteral("b"), QStringLiteral("\x1b"), QStringLiteral(" ")}));
        EXPECT_TRUE(field->text().isEmpty());
        EXPECT_TRUE(recorder->pressed.isEmpty());
        // Keys are kept from the focused widget without taking its focus away, so editing can go
        // on once uncovered.
        EXPECT_TRUE(place.focus->hasFocus());
    }

    // Uncovered, the field being edited takes its letters again.
    isCovered = false;
    calls.clear();
    field->setFocus();
    press(handle(), Qt::Key_B, QStringLiteral("b"));
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(field->text(), QStringLiteral("b"));
}

} // namespace
} // namespace vorlane
