#include "System/HotkeyService.h"

#include "app/KeyRecorder.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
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
    qt_handleKeyEvent(window, QEvent::KeyPress, key, modifiers, text, isAutoRepeat);
    qt_handleKeyEvent(window, QEvent::KeyRelease, key, modifiers, text, isAutoRepeat);
    QCoreApplication::processEvents();
}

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
        auto* layout = new QVBoxLayout(&window);
        recorder = new KeyRecorder;
        field = new QLineEdit;
        readOnlyField = new QLineEdit(QStringLiteral("fest"));
        readOnlyField->setReadOnly(true);
        layout->addWidget(recorder);
        layout->addWidget(field);
        layout->addWidget(readOnlyField);
        ASSERT_TRUE(showActive(window));
        recorder->setFocus();

        service = std::make_unique<HotkeyService>();
        // Each handler answers as the application's would: Space declines as
        // when no playhead is set.
        for (const auto& [text, answer] : {std::pair{u"b", true}, {u"⇧b", true}, {u" ", false}, {u"\x1b", true}}) {
            service->setAction(QString::fromUtf16(text), [this, text = QString::fromUtf16(text), answer = answer] {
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
    std::unique_ptr<HotkeyService> service;
    QStringList calls;
};

TEST_F(HotkeyServiceTest, KeyTextIsLowerCaseWithShiftMarkInFront)
{
    EXPECT_EQ(HotkeyService::keyText(u"B", false), QStringLiteral("b"));
    EXPECT_EQ(HotkeyService::keyText(u"L", true), QStringLiteral("⇧l"));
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
        calls.clear();
        recorder->pressed.clear();
        press(handle(), c.key, QString::fromUtf16(c.text), c.modifiers);
        const QString handler = QString::fromUtf16(c.handler);
        EXPECT_EQ(calls, handler.isEmpty() ? QStringList() : QStringList{handler});
        EXPECT_EQ(recorder->pressed.size(), c.goesOn ? 1 : 0);
    }
}

TEST_F(HotkeyServiceTest, TextFieldBeingEditedGetsTheKeyButAReadOnlyOneDoesNot)
{
    field->setFocus();
    press(handle(), Qt::Key_B, QStringLiteral("b"));
    press(handle(), Qt::Key_Space, QStringLiteral(" "));
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(field->text(), QStringLiteral("b "));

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
    auto* input = qobject_cast<QQuickItem*>(component.create());
    ASSERT_NE(input, nullptr) << component.errorString().toStdString();
    scene.setContent(QUrl(), &component, input);
    scene.resize(120, 40);
    ASSERT_TRUE(showActive(scene));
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
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(dialogRecorder->pressed, (QStringList{QStringLiteral(" "), QStringLiteral("b")}));

    dialog.close();
    ASSERT_TRUE(showActive(window));
    press(handle(), Qt::Key_B, QStringLiteral("b"));
    EXPECT_EQ(calls, QStringList{QStringLiteral("b")});
}

TEST_F(HotkeyServiceTest, HeldKeyActsOnceAndARepeatedDeclinedKeyGoesOn)
{
    press(handle(), Qt::Key_B, QStringLiteral("b"));
    for (int i = 0; i < 3; ++i) {
        press(handle(), Qt::Key_B, QStringLiteral("b"), {}, true);
    }
    EXPECT_EQ(calls, QStringList{QStringLiteral("b")});
    EXPECT_TRUE(recorder->pressed.isEmpty());

    // Space is declined: the focused widget gets the press and every repeat.
    calls.clear();
    press(handle(), Qt::Key_Space, QStringLiteral(" "));
    press(handle(), Qt::Key_Space, QStringLiteral(" "), {}, true);
    EXPECT_EQ(calls, QStringList{QStringLiteral(" ")});
    EXPECT_EQ(recorder->pressed.size(), 2);

    // A new press after another key acts again.
    press(handle(), Qt::Key_B, QStringLiteral("b"));
    EXPECT_EQ(calls, (QStringList{QStringLiteral(" "), QStringLiteral("b")}));
}

TEST_F(HotkeyServiceTest, WatchesFromTheFirstStartUntilItIsGone)
{
    service->start();
    press(handle(), Qt::Key_B, QStringLiteral("b"));
    EXPECT_EQ(calls.size(), 1);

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
    EXPECT_EQ(recorder->pressed.size(), 2);
}

} // namespace
} // namespace vorlane
