/*
 * Tests the trim tab in three stages. First the tab stands alone and its edits are only recorded,
 * which shows what it sends. Then it sits in the inspector panel over a real project with files in
 * a temporary package, which shows what the edits do to the selected cues and how the tab reacts
 * as media lengths arrive. Last, its preview plays through an offline mixer, and the rendered
 * samples tell which part of the file was heard. Lengths and panel updates arrive asynchronously,
 * so many tests wait for a state before they go on.
 */
#include "Features/Trim/InspectorTrimTab.h"

#include "App/DocumentController.h"
#include "Features/Inspector/InspectorPanel.h"
#include "Features/Trim/TrimTrack.h"
#include "Features/Trim/WaveformView.h"
#include "Playback/AudioCuePlayer.h"
#include "System/SettingsHub.h"
#include "UI/DurationField.h"
#include "app/Playback/AudioTestSupport.h"
#include "support/EditingProjects.h"
#include "support/ManualClock.h"
#include "support/QtPrinters.h"
#include "support/Utf8.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <map>
#include <functional>
#include <memory>
#include <vector>

namespace vorlane {
namespace {

using Kind = Medium::Kind;
using test::u;
using test::uuid;

// Types into the duration field as an operator does and commits with Return.
void typeTrim(DurationField* field, const QString& text)
{
    // The field wraps a line edit, which is where the keys have to go. Selecting everything first
    // makes the text replace the old value instead of being added to it, and Return commits it.
    auto* edit = field->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

// Expects the field to contain a line edit and does not check for it.
QString trimFieldText(DurationField* field)
{
    return field->findChild<QLineEdit*>()->text();
}

// The tab on its own, given a cue of a 10 s sound, with every edit recorded.
class InspectorTrimTabTest : public ::testing::Test {
protected:
    InspectorTrimTabTest() { tab.resize(380, 400); }

    // Gives the tab a cue and medium as the panel would. Edits are only collected, not applied, so
    // the tab goes on showing the same cue until this is called again.
    void show(const Cue& cue, const TrimMedium& medium, int count = 1, bool isWide = false)
    {
        InspectorContext context;
        context.model.cue = cue;
        context.count = count;
        context.isSound = true;
        context.onEdit = [this](const CueEdit& edit) { edits.push_back(edit); };
        tab.setState(context, medium, isWide);
    }

    // Cue 1 on medium 12. An empty out point means that the cue plays to the end of the medium.
    static Cue sound(double in, std::optional<double> out, double fadeIn = 0.0, double fadeOut = 0.0)
    {
        Cue cue = test::cue(1, 12);
        cue.inPoint = in;
        cue.outPoint = out;
        cue.fadeIn = fadeIn;
        cue.fadeOut = fadeOut;
        return cue;
    }

    // The length is handed over with the path, so the file does not have to exist.
    static TrimMedium tenSeconds()
    {
        return TrimMedium{QUrl::fromLocalFile(QStringLiteral("/show/Media/ton.wav")), 10.0};
    }

    // Built with default services, as these tests neither play nor draw media.
    InspectorTrimTab tab{TrimServices{}};
    std::vector<CueEdit> edits;
};

struct TrimStateCase {
    const char* name;
    TrimMedium medium;
    const char* message; // null: the editor
};

class InspectorTrimTabStateTest : public InspectorTrimTabTest, public ::testing::WithParamInterface<TrimStateCase> {};

// A message and the editor exclude each other, so both are checked in each case.
TEST_P(InspectorTrimTabStateTest, ShowsTheEditorOnlyWithAFileAndALength)
{
    const TrimStateCase& c = GetParam();
    show(sound(0, std::nullopt), c.medium);
    if (c.message) {
        EXPECT_FALSE(tab.showsEditor());
        EXPECT_FALSE(tab.message()->isHidden());
        EXPECT_EQ(tab.message()->text(), u(c.message));
    } else {
        EXPECT_TRUE(tab.showsEditor());
        EXPECT_TRUE(tab.message()->isHidden());
    }
}

const QUrl trimFile = QUrl::fromLocalFile(QStringLiteral("/show/Media/ton.wav"));

// A missing file outweighs a known length. A length that is absent or zero counts as still being
// measured, unless the state says that the file is missing or its length unreadable.
INSTANTIATE_TEST_SUITE_P(Cases, InspectorTrimTabStateTest,
    ::testing::Values(TrimStateCase{"NoFile", TrimMedium{std::nullopt, 10.0}, "Medium fehlt"},
        TrimStateCase{"LengthUnknown", TrimMedium{trimFile, std::nullopt}, "Länge wird ermittelt …"},
        TrimStateCase{"LengthZero", TrimMedium{trimFile, 0.0}, "Länge wird ermittelt …"},
        TrimStateCase{"FileMissing", TrimMedium{trimFile, std::nullopt, MediaLengthState::missing}, "Medium fehlt"},
        TrimStateCase{"LengthUnreadable", TrimMedium{trimFile, std::nullopt, MediaLengthState::unreadable},
            "Länge nicht lesbar"},
        TrimStateCase{"Known", TrimMedium{trimFile, 10.0}, nullptr}),
    [](const ::testing::TestParamInfo<TrimStateCase>& info) { return info.param.name; });

// The expected texts for one pair of trim points on the 10 s sound.
struct TrimValueCase {
    const char* name;
    double in;
    std::optional<double> out;
    const char* inText;
    const char* outText;
    const char* duration;
    bool canReset;
};

class InspectorTrimTabValueTest : public InspectorTrimTabTest, public ::testing::WithParamInterface<TrimValueCase> {};

TEST_P(InspectorTrimTabValueTest, ShowsInOutAndDurationOfThePrimaryCue)
{
    const TrimValueCase& c = GetParam();
    show(sound(c.in, c.out), tenSeconds());
    ASSERT_TRUE(tab.showsEditor());
    EXPECT_EQ(tab.originalValue()->text(), QStringLiteral("0:10.00"));
    EXPECT_EQ(trimFieldText(tab.inField()), QString::fromLatin1(c.inText));
    EXPECT_EQ(trimFieldText(tab.outField()), QString::fromLatin1(c.outText));
    EXPECT_EQ(tab.durationValue()->text(), QString::fromLatin1(c.duration));
    // Reset is offered only when the cue has an in or out point to clear.
    EXPECT_EQ(tab.resetButton()->isEnabled(), c.canReset);
    // The head starts at the beginning of the file even when the in point lies later.
    EXPECT_EQ(tab.headValue()->text(), QStringLiteral("0:00.00"));
}

// An empty out point is shown as the file's end, so an in point of 2.5 s leaves 10 - 2.5 = 7.5 s.
// With both points set it is 3.5 - 1.25 = 2.25 s.
INSTANTIATE_TEST_SUITE_P(Cases, InspectorTrimTabValueTest,
    ::testing::Values(TrimValueCase{"InOnly", 2.5, std::nullopt, "0:02.50", "0:10.00", "0:07.50", true},
        TrimValueCase{"Untrimmed", 0.0, std::nullopt, "0:00.00", "0:10.00", "0:10.00", false},
        TrimValueCase{"OutOnly", 0.0, 4.0, "0:00.00", "0:04.00", "0:04.00", true},
        TrimValueCase{"Both", 1.25, 3.5, "0:01.25", "0:03.50", "0:02.25", true}),
    [](const ::testing::TestParamInfo<TrimValueCase>& info) { return info.param.name; });

TEST_F(InspectorTrimTabTest, FadesLongerThanTheRangeAreShownAndDrawnAsTheyPlay)
{
    // The range is 8 - 2 = 6 s, but the fades add up to 8 s, so the caption and track show them
    // cut to 3 s each.
    show(sound(2.0, 8.0, 4.0, 4.0), tenSeconds());
    EXPECT_EQ(tab.caption()->text(), u("Fade ein 0:03.00 · aus 0:03.00 – Dreiecke ziehen"));
    EXPECT_EQ(tab.track()->values().fades, (AudioLevel::Fades{3.0, 3.0}));
    // Laid out by hand at 500 pixels for 10 s, 50 pixels a second, so the result does not depend
    // on the widget's size.
    const TrimTrackLayout layout(tab.track()->values(), 500, 60);
    EXPECT_DOUBLE_EQ(layout.xFadeIn - layout.xIn, 150.0) << "3 s of 10 on 500 pixels";
    EXPECT_DOUBLE_EQ(layout.xEnd - layout.xFadeOut, 150.0);
}

TEST_F(InspectorTrimTabTest, SeveralCuesAddTheNoteOnWhatReachesWhich)
{
    // The count of 3 only tells the tab how many cues are selected; it still shows the values of
    // one.
    show(sound(0, std::nullopt, 1.0, 2.0), tenSeconds(), 3);
    EXPECT_EQ(tab.caption()->text(),
        u("Fade ein 0:01.00 · aus 0:02.00 – Dreiecke ziehen\n"
          "In/Out gelten nur für den ersten Cue, Zurücksetzen und Fades für alle markierten."));
    // Shown again for a single cue, the second line has to disappear.
    show(sound(0, std::nullopt, 1.0, 2.0), tenSeconds(), 1);
    EXPECT_FALSE(tab.caption()->text().contains(QLatin1Char('\n')));
}

TEST_F(InspectorTrimTabTest, TypedPointsBeyondTheLengthAreHeldToIt)
{
    show(sound(2.0, 8.0), tenSeconds());
    // 25 s and 60 s are both held to the file's 10 s. The tab does not compare the points with
    // each other: the in point goes out as 10 although the cue's out point is still 8.
    typeTrim(tab.outField(), QStringLiteral("0:25"));
    typeTrim(tab.inField(), QStringLiteral("1:00"));
    ASSERT_EQ(edits.size(), 2u);
    EXPECT_EQ(edits[0], (CueEdit{CueEdit::OutPoint{10.0}}));
    EXPECT_EQ(edits[1], (CueEdit{CueEdit::InPoint{10.0}}));
}

TEST_F(InspectorTrimTabTest, FadeKnobsAreCappedAtTheTrimmedDuration)
{
    show(sound(2.0, 4.0), tenSeconds());
    // The range is 4 - 2 = 2 s, so a fade of 6 s is sent as 2. Only this upper limit is applied
    // here, which is why the negative value passes through unchanged.
    Q_EMIT tab.track()->fadeInDragged(6.0);
    Q_EMIT tab.track()->fadeOutDragged(-1.5);
    Q_EMIT tab.track()->fadeOutDragged(0.5);
    ASSERT_EQ(edits.size(), 3u);
    EXPECT_EQ(edits[0], (CueEdit{CueEdit::FadeIn{2.0}}));
    EXPECT_EQ(edits[1], (CueEdit{CueEdit::FadeOut{-1.5}})) << "the edit holds it to 0";
    EXPECT_EQ(edits[2], (CueEdit{CueEdit::FadeOut{0.5}}));
}

TEST_F(InspectorTrimTabTest, ScrubbingMovesOnlyTheHead)
{
    show(sound(2.0, 4.0), tenSeconds());
    // Dragging the head changes the readout and the track but sends no edit. Only the set button
    // turns the position into one, here 6.5 s, although that lies past the out point of 4.
    Q_EMIT tab.track()->headDragged(6.5);
    EXPECT_TRUE(edits.empty());
    EXPECT_EQ(tab.head(), 6.5);
    EXPECT_EQ(tab.headValue()->text(), QStringLiteral("0:06.50"));
    EXPECT_EQ(tab.track()->values().head, 6.5);
    tab.inSetButton()->click();
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(edits[0], (CueEdit{CueEdit::InPoint{6.5}}));
}

TEST_F(InspectorTrimTabTest, TheWideLayoutHasTheTallTrack)
{
    // The same tab is switched from wide to narrow, so the height has to follow each new state and
    // not just the first.
    show(sound(0, std::nullopt), tenSeconds(), 1, true);
    EXPECT_EQ(tab.track()->trackRect().height(), 110);
    show(sound(0, std::nullopt), tenSeconds(), 1, false);
    EXPECT_EQ(tab.track()->trackRect().height(), 64);
}

// The panel with the trim tab chosen, over a package whose media files exist
// (apart from medium 14) and whose lengths a made-up loader measures: 12 and
// 14 are 10 s sounds, 11 a 6 s video, 13 has no readable length, 10 is a picture.
class InspectorTrimPanelTest : public ::testing::Test {
protected:
    InspectorTrimPanelTest()
    {
        QDir(folder.path()).mkpath(QStringLiteral("Show.vellamoor/Media"));
        // Medium 14 is left out on purpose, so the project knows it while its file is missing.
        for (const int n : {10, 11, 12, 13}) {
            QFile file(mediaPath(n));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("x");
        }
        Project made;
        made.media = {test::medium(10, Kind::image), test::medium(11, Kind::video), test::medium(12, Kind::audio),
            test::medium(13, Kind::audio), test::medium(14, Kind::audio)};
        // Cue 7 has no medium and stands first; 1, 2 and 8 share sound 12; 3 is the video, 4 the
        // picture, 5 the unreadable sound and 6 the one without a file. The order matters to tests
        // that select several cues, because it decides which is the primary one.
        made.cues = {test::cue(7), test::cue(1, 12), test::cue(2, 12), test::cue(3, 11), test::cue(4, 10),
            test::cue(5, 13), test::cue(6, 14), test::cue(8, 12)};
        ProjectDocument document;
        document.project = made;
        project = std::make_unique<OpenProject>(std::move(document), package, QStringLiteral("Show"), clock);
        // Set before the panel is made, so that it opens with the trim tab chosen.
        InspectorTabSetting::write(hub, InspectorTab::trim);
        panel = std::make_unique<InspectorPanel>(*project, hub, &lengths, false);
        panel->setTrimServices(TrimServices{&mixer, nullptr, nullptr});
        panel->resize(380, 700);
    }

    QString mediaPath(int n) const { return package + QStringLiteral("/Media/file-%1").arg(n); }
    // The cue must exist, as the result is used without a check. Tests fetch it anew after each
    // edit, because an edit can replace the project's cues.
    const Cue& cue(int n) const { return *project->project().cue(uuid(n)); }
    // Null while another tab is shown, and a different object after the primary cue changes, so it
    // is asked for anew each time.
    InspectorTrimTab* tab() const { return panel->trimTab(); }

    // Runs the event loop until the length has been measured. The tab is tested for null because
    // it may not be there yet.
    bool waitForEditor()
    {
        return QTest::qWaitFor([this] { return tab() && tab()->showsEditor(); });
    }

    // Changes a copy and sets the whole project, so the panel is told as with any other change. A
    // number that matches no cue leaves the content as it was.
    void editCue(int n, const std::function<void(Cue&)>& change)
    {
        Project changed = project->project();
        for (Cue& each : changed.cues) {
            if (each.id == uuid(n)) {
                change(each);
            }
        }
        project->setProject(changed);
    }

    // Pulls the given number of seconds out of the mixer. This is what moves the preview forward,
    // as no sound device is involved.
    std::vector<float> render(double seconds) { return test::renderInSteps(mixer, seconds); }

    QTemporaryDir folder;
    // Needs the folder's path, so it has to stay below the folder; the store further down depends
    // on it in the same way.
    const QString package = folder.filePath(QStringLiteral("Show.vellamoor"));
    std::map<QString, double> known{
        {QStringLiteral("file-12"), 10.0}, {QStringLiteral("file-11"), 6.0}, {QStringLiteral("file-14"), 10.0}};
    // Keeps its own copy of the table, so it shares nothing with the fixture. A file name that is
    // not listed, as for medium 13, gives no length and so counts as unreadable.
    MediaLengths lengths{[known = known](const QUrl& file, const CancelToken&) -> std::optional<double> {
        const auto found = known.find(file.fileName());
        return found == known.end() ? std::nullopt : std::optional<double>(found->second);
    }};
    AudioMixer mixer{test::offlineMixer()};
    QSettingsStore store{folder.filePath(QStringLiteral("Vorlane.conf"))};
    SettingsHub hub{store};
    test::ManualClock clock;
    std::unique_ptr<OpenProject> project;
    // Destroyed before the project, settings, mixer and lengths that it works with.
    std::unique_ptr<InspectorPanel> panel;
};

TEST_F(InspectorTrimPanelTest, TheEditorAppearsByItselfWhenTheLengthArrives)
{
    panel->setSelection(test::ids({1}));
    ASSERT_EQ(panel->shownTab(), InspectorTab::trim);
    ASSERT_NE(tab(), nullptr);
    // Read directly after selecting, before the event loop has had a chance to deliver the length.
    EXPECT_EQ(tab()->message()->text(), u("Länge wird ermittelt …"));
    ASSERT_TRUE(waitForEditor());
    EXPECT_EQ(tab()->originalValue()->text(), QStringLiteral("0:10.00"));
    EXPECT_NE(qobject_cast<WaveformView*>(tab()->track()->background()), nullptr) << "a sound shows its waveform";
}

struct TrimPanelStateCase {
    const char* name;
    std::vector<int> selection;
    const char* message;
};

class InspectorTrimPanelStateTest : public InspectorTrimPanelTest,
                                    public ::testing::WithParamInterface<TrimPanelStateCase> {};

TEST_P(InspectorTrimPanelStateTest, ALengthThatWillNeverComeIsNamed)
{
    const TrimPanelStateCase& c = GetParam();
    // A set has no order, so the primary cue has to follow from the order of cues in the project.
    QSet<QUuid> selection;
    for (const int n : c.selection) {
        selection.insert(uuid(n));
    }
    panel->setSelection(selection);
    ASSERT_EQ(panel->shownTab(), InspectorTab::trim);
    // Waits because the message may first say that the length is being measured.
    ASSERT_TRUE(QTest::qWaitFor([&] { return tab() && tab()->message()->text() == u(c.message); }))
        << tab()->message()->text().toStdString();
    // A late result could still replace the message, so it is read again after the event loop has
    // run a little longer.
    QTest::qWait(50);
    EXPECT_EQ(tab()->message()->text(), u(c.message)) << "and stays";
}

// Cue 7 comes before cue 1 in the project, so its missing medium is named although cue 1 could be
// trimmed. In the same way the picture of cue 4 decides over cue 5.
INSTANTIATE_TEST_SUITE_P(Cases, InspectorTrimPanelStateTest,
    ::testing::Values(TrimPanelStateCase{"NoMedium", {7, 1}, "Medium fehlt"},
        TrimPanelStateCase{"FileGoneFromThePackage", {6}, "Medium fehlt"},
        TrimPanelStateCase{"Unreadable", {5}, "Länge nicht lesbar"},
        TrimPanelStateCase{"PrimaryIsAPicture", {4, 5}, "Länge nicht lesbar"}),
    [](const ::testing::TestParamInfo<TrimPanelStateCase>& info) { return info.param.name; });

TEST_F(InspectorTrimPanelTest, AFileThatComesBackIsMeasuredAgain)
{
    panel->setSelection(test::ids({6}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return tab()->message()->text() == u("Medium fehlt"); }));
    // Relinking puts a file in place and changes the project.
    QFile::copy(mediaPath(12), mediaPath(14));
    // The new name itself is of no importance: any change to the project makes the panel look at
    // the file again.
    editCue(6, [](Cue& changed) { changed.name = QStringLiteral("wieder da"); });
    ASSERT_TRUE(waitForEditor());
    EXPECT_EQ(tab()->originalValue()->text(), QStringLiteral("0:10.00"));
}

TEST_F(InspectorTrimPanelTest, InAndOutReachThePrimaryCueFadesAndResetAll)
{
    // Gives cue 2 an in point of its own, so that an edit meant for cue 1 alone would be noticed
    // here.
    editCue(2, [](Cue& changed) { changed.inPoint = 1.0; });
    panel->setSelection(test::ids({1, 2, 8}));
    ASSERT_TRUE(waitForEditor());
    typeTrim(tab()->inField(), QStringLiteral("3"));
    EXPECT_EQ(cue(1).inPoint, 3.0);
    EXPECT_EQ(cue(2).inPoint, 1.0);
    typeTrim(tab()->outField(), QStringLiteral("6"));
    EXPECT_EQ(cue(1).outPoint, std::optional<double>(6.0));
    EXPECT_EQ(cue(8).outPoint, std::nullopt);

    // Fades go to all selected cues, unlike the in and out points above.
    Q_EMIT tab()->track()->fadeInDragged(1.5);
    for (const int n : {1, 2, 8}) {
        EXPECT_EQ(double(cue(n).fadeIn), 1.5) << n;
    }
    Q_EMIT tab()->track()->fadeOutDragged(-2.0);
    EXPECT_EQ(double(cue(1).fadeOut), 0.0) << "a knob before its point stores no fade";

    ASSERT_TRUE(tab()->resetButton()->isEnabled());
    // Clears the points of all three cues, including the one that cue 2 had from the start. With
    // nothing left to clear, the button turns itself off.
    tab()->resetButton()->click();
    for (const int n : {1, 2, 8}) {
        EXPECT_EQ(cue(n).inPoint, 0.0) << n;
        EXPECT_EQ(cue(n).outPoint, std::nullopt) << n;
    }
    EXPECT_FALSE(tab()->resetButton()->isEnabled());
}

TEST_F(InspectorTrimPanelTest, PointsTypedPastTheEndAreHeldByTheFieldAndTheEdit)
{
    panel->setSelection(test::ids({1}));
    ASSERT_TRUE(waitForEditor());
    typeTrim(tab()->inField(), QStringLiteral("0:30"));
    // The field holds 30 s to the length of 10, and the edit then keeps the in point 0.1 s before
    // the end, so that some range is left.
    EXPECT_NEAR(cue(1).inPoint, 9.9, 1e-9);
    typeTrim(tab()->outField(), QStringLiteral("0:30"));
    EXPECT_EQ(cue(1).outPoint, std::nullopt) << "an out point at the end plays to the end";
}

TEST_F(InspectorTrimPanelTest, TheFadeInKnobPastTheOutPointStopsAtTheRangesEnd)
{
    editCue(1, [](Cue& changed) {
        changed.inPoint = 2.0;
        changed.outPoint = 5.0;
    });
    panel->setSelection(test::ids({1}));
    ASSERT_TRUE(waitForEditor());
    // The range is 5 - 2 = 3 s, and the fade is stored as that.
    Q_EMIT tab()->track()->fadeInDragged(7.5);
    EXPECT_EQ(double(cue(1).fadeIn), 3.0);
}

TEST_F(InspectorTrimPanelTest, AVideoShowsItsFilmstrip)
{
    panel->setSelection(test::ids({3}));
    ASSERT_TRUE(waitForEditor());
    // The background exists but is not a waveform, which tells the video's picture strip from a
    // sound's display.
    EXPECT_EQ(qobject_cast<WaveformView*>(tab()->track()->background()), nullptr);
    EXPECT_NE(tab()->track()->background(), nullptr);
    EXPECT_EQ(tab()->originalValue()->text(), QStringLiteral("0:06.00"));
}

TEST_F(InspectorTrimPanelTest, DockedBelowTheTabFillsTheAreaWithoutTitle)
{
    // Set before the selection, so the tab is created in the wide layout.
    panel->setWide(true);
    panel->setSelection(test::ids({1}));
    ASSERT_TRUE(waitForEditor());
    EXPECT_TRUE(panel->sectionTitle()->isHidden());
    EXPECT_EQ(tab()->track()->trackRect().height(), 110);
}

// The preview, with the cue's sound on the offline mixer.
class InspectorTrimPreviewTest : public InspectorTrimPanelTest {
protected:
    InspectorTrimPreviewTest()
    {
        // Replaces the one-byte file of medium 12 with a real 10 s tone from which the position in
        // the file can be read back. Failures are reported with EXPECT because ASSERT cannot be
        // used in a constructor.
        EXPECT_TRUE(test::writeCodedTone(mediaPath(12), 10.0));
        editCue(1, [](Cue& changed) {
            changed.inPoint = 1.0;
            changed.outPoint = 1.5;
        });
        panel->setSelection(test::ids({1}));
        EXPECT_TRUE(waitForEditor());
    }

    // Starts the preview and waits until its player has loaded the file. Without the wait,
    // rendering could begin with silence and the positions measured afterwards would be off.
    void startPreview()
    {
        tab()->previewButton()->click();
        ASSERT_TRUE(tab()->preview().isPlaying());
        const AudioCuePlayer* player = tab()->preview().player();
        ASSERT_TRUE(test::waitFor([player] { return player->isLoaded(); }));
    }
};

TEST_F(InspectorTrimPreviewTest, PlaysTheRangeAndReturnsToVorhoerenByItself)
{
    EXPECT_EQ(tab()->previewButton()->text(), u("Vorhören"));
    EXPECT_FALSE(tab()->isAnimating()) << "nothing redraws while idle";
    startPreview();
    EXPECT_EQ(tab()->previewButton()->text(), QStringLiteral("Stopp"));
    EXPECT_TRUE(tab()->isAnimating());
    // 0.8 s is more than the range of 0.5 s, so the end falls inside the rendered part and the
    // preview has to stop by itself.
    const std::vector<float> heard = render(0.8);
    const auto first = test::firstSounding(heard);
    const auto last = test::lastSounding(heard);
    ASSERT_TRUE(first && last);
    // The samples tell which point of the file they came from: the first one heard is the in point
    // at 1 s and the last the out point at 1.5 s.
    EXPECT_NEAR(test::fileTimeAt(heard, *first), 1.0, 0.001);
    EXPECT_NEAR(test::fileTimeAt(heard, *last), 1.5, 0.001);
    EXPECT_FALSE(tab()->preview().isPlaying());
    EXPECT_EQ(tab()->previewButton()->text(), u("Vorhören"));
    EXPECT_FALSE(tab()->isAnimating());
}

TEST_F(InspectorTrimPreviewTest, SetToHeadTakesThePreviewPositionWhilePlayingElseTheScrubbedHead)
{
    // Far outside the range of 1 to 1.5 s, so the scrubbed head cannot be mistaken for the
    // preview's position.
    Q_EMIT tab()->track()->headDragged(4.0);
    startPreview();
    render(0.25);
    ASSERT_TRUE(tab()->preview().isPlaying());
    // The in point at 1 s plus 0.25 s rendered. The tolerance leaves room for the step in which
    // the position advances.
    EXPECT_NEAR(tab()->shownPosition(), 1.25, 0.011);
    // The track is redrawn by a timer, so two of its intervals and a little more are allowed to
    // pass.
    QTest::qWait(2 * InspectorTrimTab::frameIntervalMs + 10);
    EXPECT_NEAR(tab()->track()->values().head, 1.25, 0.011) << "the head follows the preview";
    tab()->outSetButton()->click();
    ASSERT_TRUE(cue(1).outPoint);
    EXPECT_NEAR(*cue(1).outPoint, 1.25, 0.011);

    // While playing, the same button stops the preview, and the head returns to the place it was
    // dragged to.
    tab()->previewButton()->click();
    EXPECT_FALSE(tab()->preview().isPlaying());
    EXPECT_EQ(tab()->track()->values().head, 4.0) << "back to the scrubbed head";
    tab()->outSetButton()->click();
    EXPECT_EQ(cue(1).outPoint, std::optional<double>(4.0));
}

TEST_F(InspectorTrimPreviewTest, AnotherPrimaryCueMakesANewTabAndSilencesThePreview)
{
    startPreview();
    render(0.1);
    // A QPointer turns null when its object is deleted, which the last check uses to see that the
    // old tab is really gone.
    const QPointer<InspectorTrimTab> before = tab();
    panel->setSelection(test::ids({2}));
    ASSERT_NE(tab(), nullptr);
    // The old tab still exists at this point, so a different address does mean a different tab.
    EXPECT_NE(tab(), before.data());
    EXPECT_FALSE(tab()->preview().isPlaying());
    EXPECT_EQ(tab()->head(), 0.0);
    // Rendering after the switch shows that the sound ended with the change of cue and not only
    // when the old tab was deleted.
    EXPECT_FALSE(test::firstSounding(render(0.2))) << "the old preview stopped";
    // Deletion was only scheduled, so the pending delete events are delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(before.isNull());
}

TEST_F(InspectorTrimPreviewTest, LeavingTheTabSilencesThePreview)
{
    startPreview();
    render(0.1);
    panel->tabButton(InspectorTab::general)->click();
    // The trim tab is gone as soon as another is chosen, so silence in the mixer is the only way
    // left to tell that its preview stopped.
    EXPECT_EQ(tab(), nullptr);
    EXPECT_FALSE(test::firstSounding(render(0.2)));
}

} // namespace
} // namespace vorlane
