/*
 * Works the inspector the way an operator does, with focus, keys, mouse and wheel in an active
 * window, and reads the outcome from the project. open() has to come first in a test: it builds a
 * new project, stores the wanted tab, places a panel in a window and selects the cues. The widgets
 * are then reached through the panel's tabs, and their edits land in the project that cue() looks
 * into. The tests cover refreshes while typing, committing an unchanged value for several cues,
 * and who gets the wheel.
 */
#include "Features/Inspector/InspectorPanel.h"

#include "App/DocumentController.h"
#include "Features/CueList/CueFieldEditors.h"
#include "Features/Inspector/InspectorAudioTab.h"
#include "Features/Inspector/InspectorPictureTab.h"
#include "Features/Inspector/InspectorTab.h"
#include "Features/Inspector/InspectorTimingTab.h"
#include "System/SettingsHub.h"
#include "System/SettingsStore.h"
#include "UI/DurationField.h"
#include "UI/WheelGuard.h"
#include "support/EditingProjects.h"
#include "support/ManualClock.h"
#include "support/QtPrinters.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace vorlane {
namespace {

using Kind = Medium::Kind;
using test::uuid;

// Cues 1 and 6 show image 10, cue 3 plays sound 12, cue 7 has no medium. Cue 1
// starts the next cue with it, so its post-wait applies.
Project editingProject()
{
    Project project;
    project.media = {test::medium(10, Kind::image), test::medium(12, Kind::audio)};
    project.cues = {test::cue(1, 10), test::cue(3, 12), test::cue(6, 10), test::cue(7)};
    // Cues 1 and 6, at index 0 and 2, differ in each of the five values set here. A value of cue 1
    // found on cue 6 later can therefore only come from an edit.
    Cue& first = project.cues[0];
    first.wait = 2.0;
    first.stillDuration = 5.0;
    first.postWait = 1.0;
    first.followAction = FollowAction::continueWithNext;
    // Relies on a new project already having an output.
    first.outputID = project.outputs.front().id;
    Cue& other = project.cues[2];
    other.wait = 7.0;
    other.stillDuration = 10.0;
    other.postWait = 3.0;
    other.followAction = FollowAction::followOnEnd;
    other.outputID = std::nullopt;
    return project;
}

class InspectorEditingTest : public ::testing::Test {
protected:
    // Can be called again within a test. Each call starts from a fresh project, so the edits of an
    // earlier case do not carry over.
    void open(InspectorTab tab, const QSet<QUuid>& selection, int height = 640)
    {
        // The old window goes first, since its panel refers to the project that is replaced below.
        window.reset();
        ProjectDocument document;
        document.project = editingProject();
        project = std::make_unique<OpenProject>(std::move(document), std::nullopt, QStringLiteral("Unbenannt"), clock);
        // Stored before the panel is built, so that it starts on this tab.
        InspectorTabSetting::write(hub, tab);
        window = std::make_unique<QWidget>();
        // Made without a parent. Adding it to the layout gives it to the window, which deletes it,
        // so the plain pointer is valid until the next open().
        panel = new InspectorPanel(*project, hub, nullptr, false);
        (new QVBoxLayout(window.get()))->addWidget(panel);
        window->resize(380, height);
        window->show();
        window->activateWindow();
        // Keyboard focus needs an active window; without it the focus checks in the tests would
        // fail.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        panel->setSelection(selection);
    }

    // The number has to belong to a cue of the project, because the result of the lookup is
    // dereferenced unchecked.
    const Cue& cue(int n) const { return *project->project().cue(uuid(n)); }

    // Puts the focus into a text field with the mouse and types over its text.
    static void typeOver(QLineEdit* field, const QString& text)
    {
        QTest::mouseClick(field, Qt::LeftButton);
        ASSERT_TRUE(field->hasFocus());
        // Selects the old text so that the keys replace it. Nothing here commits the new text; the
        // caller does that with Return or Tab.
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, text);
    }

    // Opens a pop-up with the mouse and takes its current entry with Return.
    static void chooseCurrentEntry(QComboBox* picker)
    {
        QTest::mouseClick(picker, Qt::LeftButton);
        ASSERT_TRUE(picker->view()->isVisible());
        // The entry taken is the one already set, so the index does not change. A combo box still
        // reports this as activated, though not as a changed index.
        QTest::keyClick(picker->view(), Qt::Key_Return);
        QCoreApplication::processEvents();
    }

    // The order of the members matters: the store needs the folder, the hub the store and the
    // project the clock. The window comes after them and so is destroyed first, while what its
    // panel refers to still exists.
    QTemporaryDir folder;
    QSettingsStore store{folder.filePath(QStringLiteral("Vorlane.conf"))};
    SettingsHub hub{store};
    test::ManualClock clock;
    std::unique_ptr<OpenProject> project;
    std::unique_ptr<QWidget> window;
    InspectorPanel* panel = nullptr;
};

// A length measured or a remote command refreshes the inspector while the
// operator types: the field keeps the focus and the typed text, and Tab goes
// on to the next row.
TEST_F(InspectorEditingTest, FocusAndTypedTextSurviveARefreshAndTabGoesToTheNextRow)
{
    open(InspectorTab::timing, test::ids({1}));
    // Kept for the comparison after the refresh: a rebuilt row would return a different field.
    QLineEdit* duration = panel->timingTab()->durationEditor()->field()->findChild<QLineEdit*>();
    typeOver(duration, QStringLiteral("1:00"));

    Project unrelated = project->project();
    // The last cue is 7, which is not selected, so the change has nothing to do with the field
    // being typed in.
    unrelated.cues.back().name = QStringLiteral("Pause");
    project->setProject(unrelated);
    QCoreApplication::processEvents();

    EXPECT_EQ(panel->timingTab()->durationEditor()->field()->findChild<QLineEdit*>(), duration);
    EXPECT_TRUE(duration->hasFocus());
    EXPECT_EQ(duration->text(), QStringLiteral("1:00"));

    // Tab commits as well as moves on: 1:00 becomes 60 seconds, and the focus reaches the pop-up
    // of the next row.
    QTest::keyClick(duration, Qt::Key_Tab);
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(cue(1).stillDuration, 60.0);
    EXPECT_EQ(QApplication::focusWidget(), panel->timingTab()->followEditor()->comboBox());
}

// Two cues selected: committing a field with the value the primary cue shows
// gives that value to both.
TEST_F(InspectorEditingTest, CommittingTheShownValueWritesItToEverySelectedCue)
{
    const struct {
        const char* name;
        InspectorTab tab;
        std::function<void(InspectorPanel&)> commit;
        // Must be false for cue 6 before the commit and true for both cues after it.
        std::function<bool(const Cue&)> hasPrimaryValue;
    } cases[] = {
        {"Warten", InspectorTab::timing,
            [](InspectorPanel& shown) {
                QLineEdit* field = shown.timingTab()->waitField()->findChild<QLineEdit*>();
                typeOver(field, QStringLiteral("0:02.00"));
                QTest::keyClick(field, Qt::Key_Return);
            },
            [](const Cue& cue) { return cue.wait == 2.0; }},
        {"Dauer", InspectorTab::timing,
            [](InspectorPanel& shown) {
                QLineEdit* field = shown.timingTab()->durationEditor()->field()->findChild<QLineEdit*>();
                typeOver(field, QStringLiteral("5"));
                QTest::keyClick(field, Qt::Key_Return);
            },
            [](const Cue& cue) { return cue.stillDuration == 5.0; }},
        {"Nachwarten", InspectorTab::timing,
            [](InspectorPanel& shown) {
                QLineEdit* field = shown.timingTab()->postWaitEditor()->field()->findChild<QLineEdit*>();
                typeOver(field, QStringLiteral("0:01.00"));
                QTest::keyClick(field, Qt::Key_Return);
            },
            [](const Cue& cue) { return cue.postWait == 1.0; }},
        {"Danach", InspectorTab::timing,
            [](InspectorPanel& shown) { chooseCurrentEntry(shown.timingTab()->followEditor()->comboBox()); },
            [](const Cue& cue) { return cue.followAction == FollowAction::continueWithNext; }},
        {"Ausgang", InspectorTab::picture,
            [](InspectorPanel& shown) { chooseCurrentEntry(shown.pictureTab()->outputEditor()->comboBox()); },
            [](const Cue& cue) { return cue.outputID.has_value(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open(c.tab, test::ids({1, 6}));
        ASSERT_EQ(panel->shownTab(), c.tab);
        // Without this a case could pass although the commit did nothing.
        ASSERT_FALSE(c.hasPrimaryValue(cue(6)));
        c.commit(*panel);
        QCoreApplication::processEvents();
        EXPECT_TRUE(c.hasPrimaryValue(cue(1)));
        EXPECT_TRUE(c.hasPrimaryValue(cue(6)));
    }
}

// Scrolling the panel with the wheel passes over its controls and changes
// none of them; a control the operator moved the focus to takes the wheel.
TEST_F(InspectorEditingTest, TheWheelScrollsThePanelOverControlsWithoutFocus)
{
    // Started before the windows are made and kept for the whole test, so it covers both cases.
    WheelGuard guard;
    guard.start();
    const struct {
        const char* name;
        InspectorTab tab;
        int cueNumber;
        std::function<QWidget*(InspectorPanel&)> control;
    } cases[] = {
        {"volume slider", InspectorTab::audio, 3, [](InspectorPanel& shown) { return shown.audioTab()->volumeSlider(); }},
        {"scaling pop-up", InspectorTab::picture, 1,
            [](InspectorPanel& shown) {
                QComboBox* scaling = nullptr;
                // The tab has more than one pop-up, so the right one is found by its data: it has
                // an entry for the fill scaling. If none has, the result is null and the check
                // below stops the test.
                for (QComboBox* picker : shown.pictureTab()->findChildren<QComboBox*>()) {
                    if (picker->findData(int(ContentScaling::fill)) >= 0) {
                        scaling = picker;
                    }
                }
                return scaling;
            }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Short, so that the panel scrolls.
        open(c.tab, test::ids({c.cueNumber}), 200);
        QWidget* control = c.control(*panel);
        ASSERT_NE(control, nullptr);
        QScrollBar* scroll = panel->scrollArea()->verticalScrollBar();
        // Without room to scroll, the checks on the scroll position would mean nothing.
        ASSERT_GT(scroll->maximum(), 0);
        scroll->setValue(0);
        const Project before = project->project();
        // Sends the event straight to the control, aimed at its centre, as if the pointer rested
        // there. 120 is one notch of a common wheel, and a negative value scrolls down.
        const auto wheel = [control](int delta) {
            const QPointF at(control->width() / 2.0, control->height() / 2.0);
            QWheelEvent event(at, control->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                Qt::NoScrollPhase, false);
            QApplication::sendEvent(control, &event);
            QCoreApplication::processEvents();
        };
        wheel(-120);
        EXPECT_EQ(project->project(), before);
        EXPECT_GT(scroll->value(), 0);

        // Tabbed to, as a user moves the focus, it takes the wheel.
        for (int i = 0; i < 40 && !control->hasFocus(); ++i) {
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window.get(), Qt::Key_Tab);
        }
        ASSERT_TRUE(control->hasFocus());
        // Read after the tabbing, because a scroll area moves to keep the focused control in view.
        const int scrolled = scroll->value();
        wheel(-120);
        EXPECT_NE(project->project(), before);
        EXPECT_EQ(scroll->value(), scrolled);
    }
}

} // namespace
} // namespace vorlane
