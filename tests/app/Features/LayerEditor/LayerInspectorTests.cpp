/*
 * Checks the inspector, which shows one layer as labelled rows and writes edits back through a
 * binding. The fixture holds that layer: a test shows it, finds a field by its German row label,
 * edits it, and then reads the layer, the rows or the number of writes. Rows come and go with the
 * values they depend on, so events are processed before the rows are read again, and a field is
 * looked up anew after a change that may have replaced it.
 */
#include "Features/LayerEditor/LayerInspector.h"

#include "Foundation/Calendar.h"
#include "Rendering/ImageCache.h"
#include "Rendering/QRCodeImage.h"
#include "Rendering/RenderServices.h"
#include "support/ManualClock.h"
#include "UI/DurationField.h"
#include "support/EditingProjects.h"

#include <QApplication>
#include <QDateTime>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTimeEdit>
#include <QTimeZone>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace vorlane {
namespace {

// The inspector over one layer kept by the test, as the editor keeps it in the cue.
class LayerInspectorTest : public ::testing::Test {
protected:
    // Can be called repeatedly in one test and builds a new inspector each time. The layer is
    // replaced first because the binding reads it. The write count is not reset and runs on across
    // the calls.
    void show(Layer start, std::vector<Medium> images = {})
    {
        layer = std::move(start);
        inspector = std::make_unique<LayerInspector>(
            Binding<Layer>{[this] { return layer; }, [this](const Layer& changed) {
                               layer = changed;
                               ++writes;
                           }},
            std::move(images), services);
        inspector->resize(320, 700);
    }
    // Lets a change of rows take effect.
    void settle() { QApplication::processEvents(); }
    // Gives null when the field is of another class, so a row that has changed its kind of field
    // is not misread. Tests that go on to use the pointer have to reckon with that.
    template <class Field>
    Field* field(const char* label) const
    {
        return qobject_cast<Field*>(inspector->field(QString::fromUtf8(label)));
    }
    bool hasRow(const char* label) const { return inspector->rowLabels().contains(QString::fromUtf8(label)); }
    // A missing combo box gives an empty list, the same as one without entries.
    QStringList comboTexts(const char* label) const
    {
        QStringList texts;
        auto* combo = field<QComboBox>(label);
        for (int i = 0; combo && i < combo->count(); ++i) {
            texts << combo->itemText(i);
        }
        return texts;
    }
    // Returns nothing because ASSERT requires it. The choice may rebuild the rows, so pointers to
    // fields taken before the call should not be used after it.
    void pick(const char* label, int index)
    {
        auto* combo = field<QComboBox>(label);
        ASSERT_NE(combo, nullptr) << label;
        combo->setCurrentIndex(index);
        // Qt emits activated for a choice by the user and not for setCurrentIndex(), so the helper
        // sends it itself.
        Q_EMIT combo->activated(index);
        settle();
    }
    // This and the two below read from the layer held by the test, so they show what was stored
    // and not what a field displays. std::get throws when the layer is of another kind.
    const ClockStyle& clock() const { return std::get<Layer::Clock>(layer.content).style; }
    const QRCodeStyle& code() const { return std::get<Layer::QRCode>(layer.content).style; }
    const TextStyle& text() const { return std::get<Layer::Text>(layer.content).style; }

    // A day in Berlin on which the clocks go forward at 2:00.
    test::ManualClock clockNow{double(QDateTime(QDate(2026, 3, 29), QTime(9, 0), QTimeZone("Europe/Berlin")).toSecsSinceEpoch())};
    ImageCache images;
    QRCodeImage codes;
    // Initialised from the clock and the caches above, so it has to stay below them. The inspector
    // comes last and is destroyed first, while the layer behind its binding still exists.
    RenderServices services{
        clockNow, Calendar(QTimeZone("Europe/Berlin"), QLocale(QLocale::German, QLocale::Germany)), images, codes, nullptr};
    Layer layer;
    int writes = 0;
    std::unique_ptr<LayerInspector> inspector;
};

TEST_F(LayerInspectorTest, ATextOffersEightEntrancesEveryOtherLayerSeven)
{
    show(Layer::text(QStringLiteral("Hallo")));
    // The typewriter is the one entrance that needs letters: eight entries with it for a text,
    // seven without it for the other kinds.
    EXPECT_EQ(comboTexts("Erscheinen").size(), 8);
    EXPECT_EQ(comboTexts("Erscheinen").last(), QStringLiteral("Schreibmaschine"));
    for (const Layer& other : {Layer::logo(), Layer::qrCode(QStringLiteral("x")), Layer::image(test::uuid(3)),
             Layer::clock(ClockStyle())}) {
        show(other);
        EXPECT_EQ(comboTexts("Erscheinen").size(), 7);
        EXPECT_FALSE(comboTexts("Erscheinen").contains(QStringLiteral("Schreibmaschine")));
    }
}

TEST_F(LayerInspectorTest, FadingOutAgainAlwaysStartsAtFiveSeconds)
{
    show(Layer::text(QStringLiteral("Hallo")));
    EXPECT_FALSE(hasRow("nach"));
    // setChecked() emits toggled when the state changes, so a check box needs no signal sent by
    // hand, unlike the combo boxes.
    field<QCheckBox>("Wieder ausblenden")->setChecked(true);
    settle();
    EXPECT_EQ(layer.animation.visibleFor, 5.0);
    ASSERT_TRUE(hasRow("nach"));
    EXPECT_DOUBLE_EQ(field<DurationField>("nach")->seconds(), 5.0);
    // Stands for an edit by the user: the field's signal is sent directly with the new value.
    Q_EMIT field<DurationField>("nach")->secondsEdited(42.0);
    settle();
    EXPECT_EQ(layer.animation.visibleFor, 42.0);
    field<QCheckBox>("Wieder ausblenden")->setChecked(false);
    settle();
    EXPECT_EQ(layer.animation.visibleFor, std::nullopt);
    EXPECT_FALSE(hasRow("nach"));
    // Switching off stored no duration at all, so the 42 seconds are gone and switching on begins
    // with 5 again.
    field<QCheckBox>("Wieder ausblenden")->setChecked(true);
    settle();
    EXPECT_EQ(layer.animation.visibleFor, 5.0);
}

TEST_F(LayerInspectorTest, TheBoxStartsBlackAtSixtyPercentAndItsColourRowFollows)
{
    show(Layer::text(QStringLiteral("Hallo")));
    EXPECT_FALSE(hasRow("Boxfarbe"));
    field<QCheckBox>("Hinterlegte Box")->setChecked(true);
    settle();
    EXPECT_EQ(text().background, (RGBAColor{0, 0, 0, 0.6}));
    // The colour row does not exist until the box is switched on, so its button can be looked up
    // at this point and no sooner.
    auto* colour = field<LayerColorButton>("Boxfarbe");
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(colour->color(), (RGBAColor{0, 0, 0, 0.6}));
    EXPECT_TRUE(colour->hasOpacity());
    field<QCheckBox>("Hinterlegte Box")->setChecked(false);
    settle();
    EXPECT_EQ(text().background, std::nullopt);
    EXPECT_FALSE(hasRow("Boxfarbe"));
}

TEST_F(LayerInspectorTest, TheSizeShowsItsWholeNumberTruncated)
{
    Layer big = Layer::text(QStringLiteral("Hallo"));
    // 72.9 tells cutting off from rounding, which would show 73.
    std::get<Layer::Text>(big.content).style.size = 72.9;
    show(big);
    auto* number = inspector->findChild<QLabel*>(QStringLiteral("sizeNumber"));
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->text(), QStringLiteral("72"));
    EXPECT_EQ(writes, 0); // showing writes nothing
}

TEST_F(LayerInspectorTest, CentringKeepsTheHeight)
{
    Layer placed = Layer::logo();
    placed.position = RelativePoint{0.2, 0.9};
    show(placed);
    // Centring concerns x alone: (0.2, 0.9) becomes (0.5, 0.9).
    inspector->findChild<QPushButton*>(QStringLiteral("centreButton"))->click();
    EXPECT_DOUBLE_EQ(layer.position.x, 0.5);
    EXPECT_DOUBLE_EQ(layer.position.y, 0.9);
}

TEST_F(LayerInspectorTest, TheClockShowsTheRowsOfItsModeAndFinish)
{
    // Takes the rows before the heading "Text", which are those of the clock itself. The
    // comparison is of whole labels, so "Text bei 0" does not end the section early.
    const auto section = [this] {
        QStringList rows = inspector->rowLabels();
        return rows.mid(0, rows.indexOf(QStringLiteral("Text")));
    };
    ClockStyle style;
    style.mode = ClockStyle::Mode::time;
    show(Layer::clock(style));
    EXPECT_EQ(section(), (QStringList{"Uhr", "Anzeige", "Sekunden"}));
    EXPECT_EQ(inspector->findChild<QLabel*>(QStringLiteral("clockHint")), nullptr);

    pick("Anzeige", 1); // countdown to a time
    EXPECT_EQ(clock().mode, ClockStyle::Mode::countdownToTime);
    EXPECT_EQ(section(), (QStringList{"Uhr", "Anzeige", "Bis", "Sekunden", "Bei 0"}));

    pick("Bei 0", 2); // show a text
    EXPECT_EQ(clock().finish, ClockStyle::Finish::text);
    EXPECT_EQ(section(), (QStringList{"Uhr", "Anzeige", "Bis", "Sekunden", "Bei 0", "Text bei 0"}));

    // The rows for reaching zero disappear in this mode, although a text for zero was chosen just
    // before.
    pick("Anzeige", 3); // next programme item
    EXPECT_EQ(section(), (QStringList{"Uhr", "Anzeige", "Ohne geplanten Cue"}));
    EXPECT_NE(inspector->findChild<QLabel*>(QStringLiteral("clockHint")), nullptr);
    // The appearance of the clock is its own text section.
    EXPECT_TRUE(hasRow("Beschriftung davor"));
}

// One run: the clock starts in the mode "from" with "label" as its stored text, the arrow key is
// pressed as often as the steps say, and "expected" is the text afterwards.
struct ClockLabelCase {
    const char* name;
    ClockStyle::Mode from;
    const char* label;
    int steps; // arrow keys on "Anzeige": down when positive, up when negative
    const char* expected;
};

// GoogleTest finds this function by the type's namespace and so names the case in its messages
// instead of printing the bytes of the struct.
void PrintTo(const ClockLabelCase& entry, std::ostream* out)
{
    *out << entry.name;
}

// Combines the inspector fixture with the parameter, so the cases can use show() and field() like
// the other tests.
class ClockLabelTest : public LayerInspectorTest, public ::testing::WithParamInterface<ClockLabelCase> {};

// The editor's countdown label follows the mode; one the operator wrote stays.
TEST_P(ClockLabelTest, FollowsTheModeChosenWithTheKeys)
{
    const ClockLabelCase& entry = GetParam();
    ClockStyle style;
    style.mode = entry.from;
    style.appearance.text = QString::fromUtf8(entry.label);
    show(Layer::clock(style));
    // Key events and focus need a window on screen, unlike the tests that act on the fields
    // directly.
    inspector->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(inspector.get()));
    for (int step = 0; step < std::abs(entry.steps); ++step) {
        auto* mode = field<QComboBox>("Anzeige"); // made anew with every mode
        ASSERT_NE(mode, nullptr);
        mode->setFocus(Qt::TabFocusReason);
        // The key goes through the combo box's own handling, so the mode changes as it does for an
        // operator, one entry at a time and through the modes between.
        QTest::keyClick(mode, entry.steps > 0 ? Qt::Key_Down : Qt::Key_Up);
        // Processes pending events, so the rows of the new mode are in place before the next round
        // looks up the combo box.
        QTest::qWait(0);
    }
    EXPECT_EQ(clock().appearance.text, QString::fromUtf8(entry.expected));
    // The visible field is checked as well as the stored text, since a label replaced in the layer
    // could otherwise leave the old one on show.
    auto* label = field<QPlainTextEdit>("Beschriftung davor");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->toPlainText(), QString::fromUtf8(entry.expected));
}

// The modes stand in the combo box as 0 time, 1 countdown to a time, 2 countdown to the next cue,
// 3 next programme item. From 2, two steps up give 0 and one step down gives 3, where the standard
// label goes; one step up gives 1, where it stays. From 0, two steps down give 2, which brings it.
// The case names become part of the test names, so they must be unique and without spaces.
INSTANTIATE_TEST_SUITE_P(Modes, ClockLabelTest,
    ::testing::Values(ClockLabelCase{"CountdownToTimeOfDay", ClockStyle::Mode::countdownToNextCue, "Beginn in ", -2, ""},
        ClockLabelCase{"CountdownToNextItem", ClockStyle::Mode::countdownToNextCue, "Beginn in ", 1, ""},
        ClockLabelCase{"CountdownToCountdown", ClockStyle::Mode::countdownToNextCue, "Beginn in ", -1, "Beginn in "},
        ClockLabelCase{"OwnLabelStays", ClockStyle::Mode::countdownToTime, "Einlass in ", -1, "Einlass in "},
        ClockLabelCase{"TimeOfDayToCountdown", ClockStyle::Mode::time, "", 2, "Beginn in "},
        ClockLabelCase{"OwnLabelStaysForCountdown", ClockStyle::Mode::time, "Es ist ", 1, "Es ist "}),
    [](const ::testing::TestParamInfo<ClockLabelCase>& info) { return std::string(info.param.name); });

TEST_F(LayerInspectorTest, TheTargetTimeIsAMinuteOfTheDayAsAStartTimeReadsIt)
{
    ClockStyle style;
    style.mode = ClockStyle::Mode::countdownToTime;
    // The target is stored as minutes since midnight: 14 * 60 + 30 = 870.
    style.targetMinute = 14 * 60 + 30;
    show(Layer::clock(style));
    auto* target = field<QTimeEdit>("Bis");
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->time(), QTime(14, 30));

    target->setTime(QTime(20, 15));
    // 20 * 60 + 15 = 1215, stored by one write.
    EXPECT_EQ(clock().targetMinute, 20 * 60 + 15);
    EXPECT_EQ(writes, 1);

    // 2:30 does not exist on this day: it shows the first time after the gap.
    style.targetMinute = 2 * 60 + 30;
    show(Layer::clock(style));
    EXPECT_EQ(field<QTimeEdit>("Bis")->time(), QTime(3, 0));
    // Still the one write from setting 20:15. If showing wrote back, merely looking at the clock
    // on this day would turn a stored 2:30 into 3:00.
    EXPECT_EQ(writes, 1); // showing writes nothing
}

TEST_F(LayerInspectorTest, TheQRStatusTellsEmptyFromTooLong)
{
    // The bare scheme is what a new QR code starts with, and it counts as no content.
    show(Layer::qrCode(QStringLiteral("https://")));
    EXPECT_EQ(inspector->qrStatus(), QStringLiteral("Ohne Inhalt bleibt die Ebene in der Ausgabe leer."));

    auto* content = field<QLineEdit>("Inhalt (URL oder Text)");
    ASSERT_NE(content, nullptr);
    content->setText(QStringLiteral("https://example.com"));
    // setText() does not emit textEdited, which Qt keeps for typing, so the test sends it.
    Q_EMIT content->textEdited(content->text());
    EXPECT_EQ(inspector->qrStatus(), QString());

    // More bytes than a code of level M holds, fewer than one of level L.
    const QString long_ = QString(2332, QLatin1Char('a'));
    // Small letters need the byte mode of a QR code, which holds at most 2331 bytes at level M and
    // 2953 at level L. 2332 letters are therefore one too many for M and fit into L.
    content->setText(long_);
    Q_EMIT content->textEdited(long_);
    EXPECT_EQ(inspector->qrStatus(), QStringLiteral("Inhalt ist zu lang für einen QR-Code."));
    EXPECT_EQ(code().text, long_); // stored as typed
    // The text stays the same; the lower level alone makes room for it, so the message must go.
    pick("Fehlerkorrektur", 0);
    EXPECT_EQ(code().correction, QRCodeStyle::Correction::low);
    EXPECT_EQ(inspector->qrStatus(), QString());
}

TEST_F(LayerInspectorTest, TheLightAreaStartsWhiteAndGoes)
{
    show(Layer::qrCode(QStringLiteral("https://example.com")));
    EXPECT_TRUE(hasRow("Flächenfarbe"));
    // The colour of the code itself offers no opacity, in contrast to the box colour of a text.
    EXPECT_FALSE(field<LayerColorButton>("Farbe")->hasOpacity());
    field<QCheckBox>("Helle Fläche mit Rand")->setChecked(false);
    settle();
    EXPECT_EQ(code().background, std::nullopt);
    EXPECT_FALSE(hasRow("Flächenfarbe"));
    // Switching the area on again brings white, the same colour a new code has.
    field<QCheckBox>("Helle Fläche mit Rand")->setChecked(true);
    settle();
    EXPECT_EQ(code().background, RGBAColor::white);
}

TEST_F(LayerInspectorTest, AFontThatIsNotInstalledStaysStored)
{
    Layer styled = Layer::text(QStringLiteral("Hallo"));
    std::get<Layer::Text>(styled.content).style.fontName = QStringLiteral("Gibt Es Nicht Grotesk");
    show(styled);
    auto* font = field<QComboBox>("Schrift");
    ASSERT_NE(font, nullptr);
    // No entry matches the stored name, so nothing is selected. The system font stands at index 0
    // and must not appear to be the choice.
    EXPECT_EQ(font->currentIndex(), -1);
    EXPECT_TRUE(font->itemText(0).startsWith(QStringLiteral("System (")));
    // Editing another property must not carry the empty selection of the font box into the layer
    // and so lose the stored name.
    field<QCheckBox>("Fett")->setChecked(false);
    EXPECT_EQ(text().fontName, QStringLiteral("Gibt Es Nicht Grotesk"));
    EXPECT_FALSE(text().isBold);
    // Choosing the system entry is what clears the name: the style then stores no font at all.
    pick("Schrift", 0);
    EXPECT_EQ(text().fontName, std::nullopt);
}

TEST_F(LayerInspectorTest, AMissingImageShowsMediumFehltUntilAnotherIsPicked)
{
    const Medium still = test::medium(10, Medium::Kind::image, QStringLiteral("Standfoto"));
    show(Layer::image(test::uuid(99)), {still});
    // The layer refers to an id that is not among the images, so an extra entry stands behind them
    // and is the current one. It goes once a present image is picked.
    EXPECT_EQ(comboTexts("Bild"), (QStringList{"Standfoto", "Medium fehlt"}));
    EXPECT_EQ(field<QComboBox>("Bild")->currentText(), QStringLiteral("Medium fehlt"));
    pick("Bild", 0);
    EXPECT_EQ(std::get<Layer::Image>(layer.content).mediumID, still.id);
    EXPECT_EQ(comboTexts("Bild"), (QStringList{"Standfoto"}));
}

TEST_F(LayerInspectorTest, TheLogoShowsOnlyItsNoteTheAnimationAndThePlace)
{
    show(Layer::logo());
    // The full list is compared, so a row meant for another kind of layer would be noticed here.
    // Section headings count as rows.
    EXPECT_EQ(inspector->rowLabels(),
        (QStringList{"Animation", "Erscheinen", "Verzögerung", "Effekt", "Wieder ausblenden", "Platz", "Breite"}));
    bool hasNote = false;
    // The note is not among the row labels, so it is looked for in the text of the labels
    // themselves.
    for (QLabel* label : inspector->findChildren<QLabel*>()) {
        hasNote = hasNote || label->text() == QStringLiteral("Vorlane-Logo (helle Variante)");
    }
    EXPECT_TRUE(hasNote);
}

TEST_F(LayerInspectorTest, EntranceAndEffectBringTheirDurations)
{
    show(Layer::logo());
    // A new logo has neither entrance nor effect, so there is no duration to set for either.
    EXPECT_FALSE(hasRow("Dauer"));
    EXPECT_FALSE(hasRow("Tempo"));
    pick("Erscheinen", 1);
    EXPECT_EQ(layer.animation.entrance, LayerAnimation::Entrance::fade);
    ASSERT_TRUE(hasRow("Dauer"));
    // The bound is read from the field itself, so this checks the range offered and not a stored
    // value.
    EXPECT_DOUBLE_EQ(field<DurationField>("Dauer")->upper(), 5.0);
    pick("Effekt", 2);
    EXPECT_EQ(layer.animation.effect, LayerAnimation::Effect::pulse);
    ASSERT_TRUE(hasRow("Tempo"));
    EXPECT_DOUBLE_EQ(field<DurationField>("Tempo")->lower(), 0.3);
}

} // namespace
} // namespace vorlane
