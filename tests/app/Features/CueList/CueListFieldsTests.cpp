#include "Features/CueList/CueListPanel.h"

#include "App/DocumentController.h"
#include "Features/Control/ControlWindow.h"
#include "Features/Inspector/InspectorPanel.h"
#include "Features/Inspector/InspectorTab.h"
#include "Features/Inspector/InspectorTimingTab.h"
#include "Features/CueList/CueRowDelegate.h"
#include "Features/CueList/CueRowPainter.h"
#include "Playback/CueEngine.h"
#include "System/SettingsHub.h"
#include "System/SettingsStore.h"
#include "UI/DurationField.h"
#include "UI/ReorderableList.h"
#include "UI/Theme.h"
#include "support/EditingProjects.h"
#include "support/ManualScheduler.h"
#include "support/QtPrinters.h"
#include "support/RecordingAudioOutput.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <utility>

namespace vorlane {
namespace {

using test::uuid;

// The first and last column of an image that hold text drawn in this colour,
// as the user sees it; none without any.
std::optional<std::pair<int, int>> inkColumns(const QImage& image, const QColor& text)
{
    std::optional<std::pair<int, int>> columns;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            const QColor pixel = image.pixelColor(x, y);
            const int distance = std::abs(pixel.red() - text.red()) + std::abs(pixel.green() - text.green())
                + std::abs(pixel.blue() - text.blue());
            if (distance < 60) {
                columns = columns ? std::pair{columns->first, x} : std::pair{x, x};
                break;
            }
        }
    }
    return columns;
}

// How wide the text is when nothing cuts it.
int wholeInkWidth(const QString& text, const QFont& font, const QColor& colour, const QColor& background)
{
    QImage image(400, 40, QImage::Format_RGB32);
    image.fill(background);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(QRect(50, 0, 300, 40), Qt::AlignRight | Qt::AlignVCenter, text);
    painter.end();
    const auto columns = inkColumns(image, colour);
    return columns ? columns->second - columns->first : 0;
}

// Cues 1 … 3 without media that wait 5 s: a started one stays running.
class CueListFieldsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.reset();
        ProjectDocument document;
        document.project = test::withCues({1, 2, 3});
        for (Cue& cue : document.project.cues) {
            cue.wait = 5.0;
        }
        project = std::make_unique<OpenProject>(std::move(document), std::nullopt, QStringLiteral("Unbenannt"), scheduler);
        window = std::make_unique<ControlWindow>(*project, engine, settings);
        window->resize(1400, 860);
        window->setVisible(true); // show() names the window's compiled show
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        panel().rows()->setEditDelay(0);
    }

    CueListPanel& panel() const { return *window->cueList(); }
    ReorderableList& list() const { return *panel().list(); }
    const Cue& cue(int n) const { return *project->project().cue(uuid(n)); }

    QPoint cellCentre(int n, CueColumn column) const
    {
        const qsizetype row = list().items().indexOf(uuid(n));
        const QRect rect = list().visualRect(list().model()->index(int(row), 0));
        return CueRowPainter::cellRect(panel().rows()->layout(), column, rect).center();
    }

    void click(const QPoint& at)
    {
        QTest::mouseClick(list().viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QCoreApplication::processEvents();
    }

    // Types into the editor that has the focus, as a user does: all of its
    // text replaced.
    void typeIntoEditor(const QString& text)
    {
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, text);
    }

    QTemporaryDir folder;
    QSettingsStore store{folder.filePath(QStringLiteral("Vorlane.conf"))};
    SettingsHub settings{store};
    test::ManualScheduler scheduler;
    test::RecordingAudioOutput audio;
    CueEngine engine{scheduler, scheduler, audio, {}};
    std::unique_ptr<OpenProject> project;
    std::unique_ptr<ControlWindow> window;
};

// The list's Return and double click start a cue; a field's Return commits the
// field, its Escape throws the typed text away, and a double click on a field
// edits it. None of them may start a cue on the output.
TEST_F(CueListFieldsTest, ReturnAndDoubleClickInAFieldEditItAndStartNothing)
{
    const struct {
        const char* name;
        CueColumn column;
        Qt::Key key; // Qt::Key_unknown: a double click
        const char* typed;
        double wait;
        const char* cueName;
    } cases[] = {
        {"Return in Warten", CueColumn::wait, Qt::Key_Return, "0.5", 0.5, ""},
        {"Enter in Warten", CueColumn::wait, Qt::Key_Enter, "1,5", 1.5, ""},
        {"Return in Name", CueColumn::name, Qt::Key_Return, "Applaus", 5.0, "Applaus"},
        {"Escape in Warten", CueColumn::wait, Qt::Key_Escape, "9", 5.0, ""},
        {"double click on Warten", CueColumn::wait, Qt::Key_unknown, "", 5.0, ""},
        {"double click on Name", CueColumn::name, Qt::Key_unknown, "", 5.0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        const QPoint at = cellCentre(1, c.column);
        if (c.key == Qt::Key_unknown) {
            QTest::mouseDClick(list().viewport(), Qt::LeftButton, Qt::NoModifier, at);
            QCoreApplication::processEvents();
            ASSERT_NE(panel().rows()->openEditor(), nullptr);
            EXPECT_NE(qobject_cast<QLineEdit*>(QApplication::focusWidget()), nullptr);
        } else {
            click(at);
            ASSERT_NE(panel().rows()->openEditor(), nullptr);
            typeIntoEditor(QString::fromUtf8(c.typed));
            QTest::keyClick(QApplication::focusWidget(), c.key,
                c.key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
            QCoreApplication::processEvents();
        }
        EXPECT_TRUE(engine.running().empty());
        EXPECT_DOUBLE_EQ(cue(1).wait, c.wait);
        EXPECT_EQ(cue(1).name, QString::fromUtf8(c.cueName));
    }
}

TEST_F(CueListFieldsTest, TheRowItselfStillStartsWithReturnAndADoubleClick)
{
    const struct {
        const char* name;
        bool isDoubleClick;
    } cases[] = {{"Return on the list", false}, {"double click on the status", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        const QPoint at = cellCentre(2, CueColumn::status);
        if (c.isDoubleClick) {
            QTest::mouseDClick(list().viewport(), Qt::LeftButton, Qt::NoModifier, at);
        } else {
            click(at);
            ASSERT_TRUE(list().hasFocus());
            QTest::keyClick(&list(), Qt::Key_Return);
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(engine.running().count(uuid(2)), 1u);
        EXPECT_EQ(panel().rows()->openEditor(), nullptr);
    }
}

// A time cut on the left reads as another time: "60:00.00" as "0:00.00".
TEST_F(CueListFieldsTest, TheLongestTimesAreShownWholeInTheListAndTheInspectorAtTheDefaultSize)
{
    const struct {
        const char* text;
        double seconds;
    } cases[] = {{"60:00.00", 3600.0}, {"59:59.99", 3599.99}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        SetUp();
        Project changed = project->project();
        changed.cues.front().wait = c.seconds;
        project->setProject(changed);
        InspectorTabSetting::write(settings, InspectorTab::timing);
        panel().setSelection(test::ids({1}));
        QCoreApplication::processEvents();
        const QString text = QString::fromUtf8(c.text);

        // The painted cell of the list.
        const QImage rows = list().viewport()->grab().toImage();
        const QPoint centre = cellCentre(1, CueColumn::wait);
        const QRect cell = CueRowPainter::cellRect(panel().rows()->layout(), CueColumn::wait,
            QRect(0, centre.y() - CueRowPainter::rowHeight / 2, list().viewport()->width(), CueRowPainter::rowHeight));
        const auto listed = inkColumns(rows.copy(cell), Theme::textOnDark());
        ASSERT_TRUE(listed);
        // One column either way is where a glyph's edge falls between pixels;
        // a cut time loses most of a digit.
        EXPECT_NEAR(listed->second - listed->first,
            wholeInkWidth(text, Theme::monospacedFont(Theme::TextStyle::Body), Theme::textOnDark(), Theme::surfaceDark()),
            1);

        // The inspector's field.
        InspectorPanel* inspector = window->inspector();
        ASSERT_NE(inspector, nullptr);
        ASSERT_TRUE(inspector->isVisible());
        QLineEdit* field = inspector->timingTab()->waitField()->findChild<QLineEdit*>();
        ASSERT_EQ(field->text(), text);
        EXPECT_EQ(field->visibleRegion().boundingRect(), field->rect());
        // The place the line edit draws its text in, as it computes it: the
        // whole time fits there, so nothing of it is scrolled away.
        QStyleOptionFrame option;
        option.initFrom(field);
        option.rect = field->rect();
        option.lineWidth = field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, field);
        const QRect contents = field->style()->subElementRect(QStyle::SE_LineEditContents, &option, field);
        const int inner = contents.width() - field->textMargins().left() - field->textMargins().right() - 2 * 2;
        EXPECT_GE(inner, field->fontMetrics().horizontalAdvance(text) + 1);
    }
}

} // namespace
} // namespace vorlane
