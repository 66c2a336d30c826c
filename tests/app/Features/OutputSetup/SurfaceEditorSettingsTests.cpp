/*
 * Drives the settings part of the surface editor with simulated keystrokes, clicks and slider
 * moves, then compares the stored surface with the text the fields show afterwards. The tests of
 * the editor start from a wall or a blend made through the editor, so the defaults and seams come
 * from the code the operator uses. Input runs from a field through the editor into the open
 * project, and the fields then show the stored value again, which may have been limited or
 * rounded. Two further groups check the static number formatting and parsing without an editor.
 */
#include "Features/OutputSetup/SurfaceEditorSettings.h"

#include "Features/OutputSetup/OutputSetupSheet.h"
#include "Features/OutputSetup/SurfaceEditorView.h"
#include "Features/OutputSetup/SurfaceNumberField.h"
#include "SurfaceEditorFixture.h"
#include "support/Utf8.h"

#include <QLabel>
#include <QLocale>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

namespace vorlane {
namespace {

using test::u;

class SurfaceEditorSettingsTest : public test::SurfaceEditorFixture {
protected:
    // Asks the current editor on each call, so it stays right after the fixture replaces the
    // editor. It must not be used once the editor has been reset.
    SurfaceEditorSettings& settings() const { return *editor->settings(); }

    // Types the text into the field as the operator does and commits it with Return.
    static void type(SurfaceNumberField* field, const QString& text)
    {
        // With everything selected the first key replaces the shown number. Without this, a typed
        // 6 would be added to the 0 already there.
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }

    // Order matters: the template is applied while the surface is still a wall, and the change to
    // a blend then keeps those regions and puts the default overlap of 15 percent on the seams
    // between them.
    void openBlend(SurfaceTemplate surfaceTemplate)
    {
        openTwoByOneWall();
        editor->chooseTemplate(surfaceTemplate);
        editor->chooseKind(SurfaceKind::projectorBlend);
    }

    // Reads what one segment itself stores, not what applies to it. A seam is stored on the
    // segment to its right or below, at that segment's left or top edge; effectiveOverlap gives
    // the value for both sides.
    double storedOverlap(size_t index, SegmentEdge edge) const { return segment(index).edgeOverlap()[edge]; }
};

TEST_F(SurfaceEditorSettingsTest, AWallWithoutBezelShowsTheDefaultsAndTheFirstEditStoresBoth)
{
    openTwoByOneWall();
    // Choosing a wall already stores a bezel, so it has to be taken out by hand to reach the state
    // in which the fields show mere defaults.
    Project withoutBezel = project->project();
    withoutBezel.outputs[0].surface.bezel.reset();
    project->setProject(withoutBezel);
    EXPECT_FALSE(settings().bezelFields()->isHidden());
    EXPECT_TRUE(settings().blendFields()->isHidden());
    EXPECT_EQ(settings().gapField()->text(), u("0"));
    EXPECT_EQ(settings().panelWidthField()->text(), u("1210"));

    // Only the gap is typed, yet the panel width of 1210 that was merely shown is stored along
    // with it.
    type(settings().gapField(), u("6"));
    EXPECT_EQ(surface().bezel, (BezelCompensation{6.0, 1210.0}));
    EXPECT_TRUE(editor->sizeLabel()->text().contains(u("mit Rahmenausgleich")));

    // A negative gap is readable but not allowed: -3 is stored as 0, and the field shows the
    // limited value instead of the typed one.
    type(settings().gapField(), u("-3"));
    EXPECT_EQ(surface().bezel, (BezelCompensation{0.0, 1210.0}));
    EXPECT_EQ(settings().gapField()->text(), u("0"));

    type(settings().panelWidthField(), u("1209,5"));
    EXPECT_EQ(surface().bezel, (BezelCompensation{0.0, 1209.5}));
    EXPECT_EQ(settings().panelWidthField()->text(), u("1209,5"));
}

// The first Return belongs to the field, which has changed text to commit. Only a second Return,
// with nothing left to commit, reaches the sheet's default button.
TEST_F(SurfaceEditorSettingsTest, ReturnCommitsTheTypedNumberAndOnlyThenClosesTheEditor)
{
    openTwoByOneWall();
    editor.reset();
    OutputSetupSheet sheet(*project, *manager);
    sheet.setSurfaceEditorMaker([this](const QUuid& id, auto onEditCorners, auto onClose) -> QWidget* {
        auto* made = new SurfaceEditorView(*project, *manager, id, std::move(onEditCorners), std::move(onClose));
        made->setLocale(QLocale(QLocale::German, QLocale::Germany));
        return made;
    });
    sheet.editSurface(outputID());
    // The default button answers Return only on a sheet on screen.
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    auto* shown = qobject_cast<SurfaceEditorView*>(sheet.currentFace());
    ASSERT_NE(shown, nullptr);
    SurfaceNumberField* gap = shown->settings()->gapField();
    type(gap, u("6"));
    EXPECT_EQ(surface().bezel, (BezelCompensation{6.0, 1210.0}));
    // Lets pending events run, so that a close queued by the first Return would show up in the
    // next check.
    QTest::qWait(0);
    EXPECT_EQ(sheet.face(), OutputSetupSheet::Face::surfaceEditor);
    QTest::keyClick(gap, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return sheet.face() == OutputSetupSheet::Face::list; }));
}

TEST_F(SurfaceEditorSettingsTest, UnreadableTextWritesNothingAndShowsTheStoredValueAgain)
{
    openBlend(SurfaceTemplate::twoByOne);
    // The whole project is kept for comparison, so a write to any other setting would be noticed
    // too.
    const Project before = project->project();
    // In the German locale the comma is the decimal sign, so "2.4" is as unreadable as two commas,
    // a trailing letter or a double sign.
    for (const char* text : {"abc", "2.4", "", "1,2,3", "2,4x", "--1"}) {
        SCOPED_TRACE(text);
        type(settings().gammaField(), u(text));
        EXPECT_EQ(project->project(), before);
        EXPECT_EQ(settings().gammaField()->text(), u("2,2"));
    }
}

TEST_F(SurfaceEditorSettingsTest, ABlendMadeFromAWallShowsItsSeamAndWritesBothSides)
{
    openTwoByOneWall();
    editor->chooseKind(SurfaceKind::projectorBlend);
    EXPECT_TRUE(settings().bezelFields()->isHidden());
    EXPECT_FALSE(settings().blendFields()->isHidden());
    EXPECT_EQ(settings().allSeamsField()->text(), u("15"));

    // Fields take percent while the surface stores fractions: 20 becomes 0.2, and it applies to
    // the right edge of the first segment and the left edge of the second.
    type(settings().allSeamsField(), u("20"));
    EXPECT_DOUBLE_EQ(surface().effectiveOverlap(segment(0).id).right, 0.2);
    EXPECT_DOUBLE_EQ(surface().effectiveOverlap(segment(1).id).left, 0.2);
    EXPECT_EQ(settings().allSeamsField()->text(), u("20"));
}

// Segments are numbered row by row, so the four seams sit at the left edges of indexes 1 and 3 and
// the top edges of 2 and 3. Edges on the border of the surface stay at 0.
TEST_F(SurfaceEditorSettingsTest, InATwoByTwoBlendAllSeamsAreWritten)
{
    openBlend(SurfaceTemplate::twoByTwo);
    ASSERT_EQ(surface().segments.size(), 4U);
    type(settings().allSeamsField(), u("10"));
    EXPECT_DOUBLE_EQ(storedOverlap(1, SegmentEdge::left), 0.1);
    EXPECT_DOUBLE_EQ(storedOverlap(3, SegmentEdge::left), 0.1);
    EXPECT_DOUBLE_EQ(storedOverlap(2, SegmentEdge::top), 0.1);
    EXPECT_DOUBLE_EQ(storedOverlap(3, SegmentEdge::top), 0.1);
    EXPECT_DOUBLE_EQ(storedOverlap(0, SegmentEdge::left), 0.0);
    EXPECT_DOUBLE_EQ(storedOverlap(1, SegmentEdge::top), 0.0);
}

TEST_F(SurfaceEditorSettingsTest, ABlendWithoutOverlapShowsZero)
{
    openBlend(SurfaceTemplate::twoByOne);
    type(settings().allSeamsField(), u("0"));
    // An overlap of zero leaves no entry behind, rather than an entry full of zeros.
    EXPECT_EQ(segment(1).overlap, std::nullopt);
    EXPECT_EQ(settings().allSeamsField()->text(), u("0"));
}

TEST_F(SurfaceEditorSettingsTest, TheSelectedSegmentsEdgesAreEnabledOnlyWhereANeighbourIs)
{
    openBlend(SurfaceTemplate::twoByOne);
    EXPECT_TRUE(settings().segmentRow()->isHidden());

    editor->selectSegment(segment(0).id);
    ASSERT_FALSE(settings().segmentRow()->isHidden());
    EXPECT_EQ(settings().segmentTitle()->text(), u("Segment 1:"));
    EXPECT_FALSE(settings().edgeField(SegmentEdge::left)->isEnabled());
    EXPECT_FALSE(settings().edgeField(SegmentEdge::top)->isEnabled());
    EXPECT_TRUE(settings().edgeField(SegmentEdge::right)->isEnabled());
    EXPECT_FALSE(settings().edgeField(SegmentEdge::bottom)->isEnabled());
    EXPECT_EQ(settings().edgeField(SegmentEdge::right)->text(), u("15"));

    // An overlap is limited to half a segment: 70 is stored as 0.5 and shown as 50. Typed at the
    // right edge of the first segment, it lands at the left edge of the second, where the seam is
    // stored.
    type(settings().edgeField(SegmentEdge::right), u("70"));
    EXPECT_DOUBLE_EQ(storedOverlap(1, SegmentEdge::left), 0.5);
    EXPECT_EQ(settings().edgeField(SegmentEdge::right)->text(), u("50"));

    // The other side of the seam shows and sets the same value.
    editor->selectSegment(segment(1).id);
    EXPECT_EQ(settings().segmentTitle()->text(), u("Segment 2:"));
    EXPECT_EQ(settings().edgeField(SegmentEdge::left)->text(), u("50"));
    type(settings().edgeField(SegmentEdge::left), u("12,5"));
    EXPECT_DOUBLE_EQ(surface().effectiveOverlap(segment(0).id).right, 0.125);
    EXPECT_EQ(settings().edgeField(SegmentEdge::left)->text(), u("12,5"));
}

// Selects through a real click on the row's number instead of calling selectSegment, so the path
// from row to settings is covered.
TEST_F(SurfaceEditorSettingsTest, ATapOnTheSecondRowShowsItsEdges)
{
    openBlend(SurfaceTemplate::twoByOne);
    QTest::mouseClick(editor->segmentRows().at(1).number, Qt::LeftButton);
    ASSERT_FALSE(settings().segmentRow()->isHidden());
    EXPECT_EQ(settings().segmentTitle()->text(), u("Segment 2:"));
    EXPECT_TRUE(settings().edgeField(SegmentEdge::left)->isEnabled());
}

TEST_F(SurfaceEditorSettingsTest, TheCurveSliderWritesAndShowsOneDecimalGammaIsStoredAsTyped)
{
    openBlend(SurfaceTemplate::twoByOne);
    EXPECT_EQ(settings().curveText()->text(), u("2,0"));
    // The slider counts in hundredths because it holds whole numbers: 350 means a curve of 3.5.
    settings().curveSlider()->setValue(350);
    ASSERT_TRUE(surface().softEdge);
    EXPECT_DOUBLE_EQ(surface().softEdge->curve, 3.5);
    EXPECT_EQ(settings().curveText()->text(), u("3,5"));

    type(settings().gammaField(), u("2,4"));
    EXPECT_DOUBLE_EQ(surface().softEdge->gamma, 2.4);
    EXPECT_EQ(settings().gammaField()->text(), u("2,4"));
    // The stored value keeps all typed digits; only the text is rounded, from 2.456 to "2,46".
    type(settings().gammaField(), u("2,456"));
    EXPECT_DOUBLE_EQ(surface().softEdge->gamma, 2.456);
    EXPECT_EQ(settings().gammaField()->text(), u("2,46"));
}

TEST_F(SurfaceEditorSettingsTest, AFieldLeftUntouchedDoesNotStoreItsRoundedText)
{
    openBlend(SurfaceTemplate::twoByOne);
    // Set past the field, so the stored value has more digits than the field shows. Committing the
    // shown "2,46" as if it were typed would change 2.456 to 2.46.
    editor->setSoftEdgeValue(&SoftEdge::gamma, 2.456);
    const Project before = project->project();
    settings().gammaField()->commit();
    EXPECT_EQ(project->project(), before);
}

TEST_F(SurfaceEditorSettingsTest, FieldsFollowTheLocale)
{
    openBlend(SurfaceTemplate::twoByOne);
    // A change of locale rewrites the shown numbers at once and also decides how the next input is
    // read, so "1.8" is now a number.
    editor->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(settings().gammaField()->text(), u("2.2"));
    EXPECT_EQ(settings().curveText()->text(), u("2.0"));
    type(settings().gammaField(), u("1.8"));
    EXPECT_DOUBLE_EQ(surface().softEdge->gamma, 1.8);
}

struct NumberFormatCase {
    double value;
    int minimumDecimals;
    int maximumDecimals;
    const char* text;
};

TEST(SurfaceNumberFieldFormat, RoundsToTheDigitsAndDropsTrailingZeros)
{
    const QLocale german(QLocale::German, QLocale::Germany);
    // Two cases are easy to break: -0.01 rounds to zero and must lose its minus sign, and 12345
    // must stay without a thousands separator, which the parser would reject.
    for (const NumberFormatCase& c : {NumberFormatCase{0.0, 0, 1, "0"}, NumberFormatCase{1210.0, 0, 1, "1210"},
             NumberFormatCase{6.25, 0, 1, "6,3"}, NumberFormatCase{6.04, 0, 1, "6"},
             NumberFormatCase{2.0, 1, 2, "2,0"}, NumberFormatCase{2.456, 1, 2, "2,46"},
             NumberFormatCase{-0.01, 0, 1, "0"}, NumberFormatCase{12345.0, 0, 1, "12345"}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SurfaceNumberField::format(c.value, german, c.minimumDecimals, c.maximumDecimals), u(c.text));
    }
}

// Unreadable text gives no value instead of zero, so a caller can tell it from a typed 0. Spaces
// around the number, a plus, the typographic minus (U+2212) and a missing digit on one side of the
// comma are accepted. "1.210" is refused rather than taken for 1210 or 1.21, and so are exponents,
// "inf" and "nan".
TEST(SurfaceNumberFieldParse, ReadsOnlyPlainNumbersOfTheLocale)
{
    const QLocale german(QLocale::German, QLocale::Germany);
    const std::pair<const char*, std::optional<double>> cases[] = {{"6", 6.0}, {" 2,4 ", 2.4}, {"-3", -3.0},
        {"+7", 7.0}, {"\u22125", -5.0}, {",5", 0.5}, {"5,", 5.0}, {"2.4", std::nullopt}, {"1.210", std::nullopt},
        {"abc", std::nullopt}, {"", std::nullopt}, {",", std::nullopt}, {"-", std::nullopt},
        {"1e3", std::nullopt}, {"inf", std::nullopt}, {"nan", std::nullopt}, {"1,2,3", std::nullopt}};
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(SurfaceNumberField::parse(u(text), german), expected);
    }
    // The same text the German locale refuses above is a number here, because the point is the
    // decimal sign.
    EXPECT_EQ(SurfaceNumberField::parse(u("2.4"), QLocale(QLocale::English)), 2.4);
}

} // namespace
} // namespace vorlane
