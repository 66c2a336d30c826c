/*
 * Runs the inspector's web section inside a real InspectorPanel and checks both directions: stored
 * page settings appear in the widgets, and widget input ends up in the medium's WebPage. The
 * fixture builds one OpenProject with real folders on disk, selects cues through the panel and
 * reads the result back from the project. A selected cue leads to its medium, so cues that share a
 * medium share its settings. Typed CSS and addresses are drafts that live in the widgets until
 * they are committed or their stored value changes. The last test leaves the panel out and
 * exercises webPageBinding directly with lambdas.
 */
#include "Features/Inspector/InspectorWebSection.h"

#include "App/DocumentController.h"
#include "Features/Inspector/InspectorPanel.h"
#include "Features/Inspector/WebPageBinding.h"
#include "System/SettingsHub.h"
#include "support/EditingProjects.h"
#include "support/FileTree.h"
#include "support/ManualClock.h"
#include "support/QtPrinters.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace vorlane {
namespace {

using Kind = Medium::Kind;
using test::uuid;

// Web media: 30 a stored page with one HTML file, 31 one with three, 32 a
// live page, 33 a stored page whose settings are missing (an older or damaged
// file); images 10 and 11. Cues: 1 → 30, 2 → 31, 3 and 4 → 32, 5 → 33,
// 6 → image 10.
class InspectorWebSectionTest : public ::testing::Test {
protected:
    // The folders must be filled before addWebFolder is called on them, and the project must exist
    // before the panel that refers to it. The HTML files are created in an order that differs from
    // the alphabetical one the picker is expected to show.
    InspectorWebSectionTest()
    {
        const QString one = pages.filePath(QStringLiteral("Eine Seite"));
        test::writeFile(one + QStringLiteral("/index.html"), "<p>1</p>");
        const QString three = pages.filePath(QStringLiteral("Drei Seiten"));
        test::writeFile(three + QStringLiteral("/index.html"), "<p>1</p>");
        test::writeFile(three + QStringLiteral("/impressum.html"), "<p>2</p>");
        test::writeFile(three + QStringLiteral("/sub/kontakt.html"), "<p>3</p>");
        const QString bare = pages.filePath(QStringLiteral("Ohne"));
        test::writeFile(bare + QStringLiteral("/start.html"), "<p>s</p>");
        test::writeFile(bare + QStringLiteral("/logo.png"), "png");

        ProjectDocument document;
        // The media are kept as named locals so that the ids and the removed settings can be put
        // in place before they are copied into the project.
        Medium single = document.media.addWebFolder(one);
        Medium several = document.media.addWebFolder(three);
        Medium live = document.media.addLivePage(QUrl(QStringLiteral("https://example.com/start")));
        // The folder is added like the others and then loses its settings, which leaves a web
        // medium with a known folder but no WebPage.
        Medium withoutSettings = document.media.addWebFolder(bare);
        withoutSettings.web.reset();
        int n = 30;
        // The list order decides the ids: 30, 31, 32, 33. The loop goes over pointers because the
        // locals themselves must change; a loop over copies would leave the ids used by the cues
        // without a medium.
        for (Medium* medium : {&single, &several, &live, &withoutSettings}) {
            medium->id = uuid(n++);
        }
        // The two images stand at opposite ends with the web media between them, so a position in
        // the fallback picker cannot be mistaken for a position in this list.
        document.project.media = {test::medium(10, Kind::image, QStringLiteral("Foyer.png")), single, several, live,
            withoutSettings, test::medium(11, Kind::image, QStringLiteral("Logo.png"))};
        document.project.cues = {test::cue(1, 30), test::cue(2, 31), test::cue(3, 32), test::cue(4, 32),
            test::cue(5, 33), test::cue(6, 10)};
        project = std::make_unique<OpenProject>(std::move(document), std::nullopt, QStringLiteral("Unbenannt"), clock);
        // The tab is written to the settings before the panel is built, so the tests start on the
        // picture tab, the one under which the section appears.
        InspectorTabSetting::write(hub, InspectorTab::picture);
        panel = std::make_unique<InspectorPanel>(*project, hub, nullptr, false);
        panel->resize(420, 900);
        // Number texts such as "100.000" depend on the locale. Fixing it here keeps the
        // expectations independent of the machine's own settings.
        section()->setLocale(QLocale(QLocale::German, QLocale::Germany));
    }

    InspectorWebSection* section() const { return panel->webSection(); }
    // Needs a medium that exists and has settings, since both are dereferenced unchecked; for 33
    // that holds only after its first edit. The reference points into the current project, so a
    // test that compares across an edit takes a copy first.
    const WebPage& page(int n) const { return *project->project().medium(uuid(n))->web; }
    // Asks isHidden() rather than isVisible(), because most tests never show the panel and a child
    // of an unshown window is never visible. The title is a separate widget and has to agree with
    // the section.
    bool shows() const { return !section()->isHidden() && !panel->webSectionTitle()->isHidden(); }
    // Replaces the field's whole text by key presses, as a user would. Without the final Return
    // the text stays in the field as a draft, which is what commits = false is for.
    void typeInto(QLineEdit* field, const QString& text, bool commits = true)
    {
        field->setFocus();
        field->selectAll();
        // Typing an empty string sends no key at all and would leave the old text selected but
        // present, so the selection is deleted with Backspace instead.
        if (text.isEmpty()) {
            QTest::keyClick(field, Qt::Key_Backspace);
        } else {
            QTest::keyClicks(field, text);
        }
        if (commits) {
            QTest::keyClick(field, Qt::Key_Return);
        }
    }

    // The order of these members matters: the store takes its path from the folder, the hub takes
    // the store, and the project takes the clock. Destruction runs backwards, so the panel goes
    // before the project, hub and clock it works with.
    QTemporaryDir folder;
    QTemporaryDir pages;
    QSettingsStore store{folder.filePath(QStringLiteral("Vorlane.conf"))};
    SettingsHub hub{store};
    test::ManualClock clock;
    std::unique_ptr<OpenProject> project;
    std::unique_ptr<InspectorPanel> panel;
};

TEST_F(InspectorWebSectionTest, ShownBelowThePictureTabForExactlyOneWebCue)
{
    const struct {
        const char* name;
        InspectorTab tab;
        QSet<QUuid> selection;
        bool shows;
    } cases[] = {
        {"one stored page", InspectorTab::picture, test::ids({1}), true},
        {"one live page", InspectorTab::picture, test::ids({3}), true},
        {"two web cues", InspectorTab::picture, test::ids({1, 2}), false},
        {"an image", InspectorTab::picture, test::ids({6}), false},
        {"the timing tab", InspectorTab::timing, test::ids({1}), false},
    };
    // One panel goes through all the cases, so the section also has to disappear and return
    // correctly after the state left by the case before. The tab is written before the selection
    // changes.
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        InspectorTabSetting::write(hub, item.tab);
        panel->setSelection(item.selection);
        EXPECT_EQ(shows(), item.shows);
    }
    // The last case leaves the section hidden; the title keeps its text regardless.
    EXPECT_EQ(panel->webSectionTitle()->text(), QStringLiteral("Webseite"));
}

TEST_F(InspectorWebSectionTest, OneHtmlFileIsShownAsTextSeveralArePicked)
{
    panel->setSelection(test::ids({1}));
    EXPECT_TRUE(section()->isRowShown(section()->entryText()));
    EXPECT_FALSE(section()->isRowShown(section()->entryPicker()));
    EXPECT_FALSE(section()->isRowShown(section()->addressField()));
    EXPECT_EQ(section()->entryText()->text(), QStringLiteral("index.html"));

    panel->setSelection(test::ids({2}));
    EXPECT_FALSE(section()->isRowShown(section()->entryText()));
    ASSERT_TRUE(section()->isRowShown(section()->entryPicker()));
    QComboBox* picker = section()->entryPicker();
    // The names are relative to the page's folder and sorted, so the current file "index.html"
    // sits at position 1, not 0. A file in a subfolder is offered with its path.
    ASSERT_EQ(picker->count(), 3);
    EXPECT_EQ(picker->itemText(0), QStringLiteral("impressum.html"));
    EXPECT_EQ(picker->itemText(1), QStringLiteral("index.html"));
    EXPECT_EQ(picker->itemText(2), QStringLiteral("sub/kontakt.html"));
    EXPECT_EQ(picker->currentText(), QStringLiteral("index.html"));

    // The expected value is a copy of the stored settings with just the source replaced. Comparing
    // the whole WebPage therefore also proves that picking a file leaves zoom, scroll position,
    // CSS and the rest alone.
    WebPage expected = page(31);
    expected.source = WebPage::Package{QStringLiteral("sub/kontakt.html")};
    // Emits the signal of a user's choice without moving the combo box itself. The index checked
    // below can thus only come from the section showing the newly stored value.
    picker->activated(2);
    EXPECT_EQ(page(31), expected);
    EXPECT_EQ(section()->entryPicker()->currentIndex(), 2);
}

TEST_F(InspectorWebSectionTest, TheFolderIsReadWhenThePageIsShownNotAtEveryEdit)
{
    panel->setSelection(test::ids({1}));
    // The new file makes two HTML files in the folder, but the zoom edit that follows refreshes
    // the section without reading the folder again, so the single name stays as text.
    test::writeFile(pages.filePath(QStringLiteral("Eine Seite/neu.html")), "<p>neu</p>");
    section()->zoomSlider()->setValue(30);
    EXPECT_TRUE(section()->isRowShown(section()->entryText()));

    // Going to the image cue and back shows the page anew, which reads the folder again:
    // index.html and neu.html now call for the picker.
    panel->setSelection(test::ids({6}));
    panel->setSelection(test::ids({1}));
    ASSERT_TRUE(section()->isRowShown(section()->entryPicker()));
    EXPECT_EQ(section()->entryPicker()->count(), 2);
}

TEST_F(InspectorWebSectionTest, ATypedAddressIsStoredWithItsSchemeAndShownSo)
{
    panel->setSelection(test::ids({3}));
    QLineEdit* address = section()->addressField();
    ASSERT_TRUE(section()->isRowShown(address));
    EXPECT_FALSE(section()->isRowShown(section()->entryText()));
    EXPECT_EQ(address->text(), QStringLiteral("https://example.com/start"));
    EXPECT_FALSE(section()->isRowShown(section()->addressHint()));

    // The text has no scheme. The stored URL gets https, and the field is rewritten to the stored
    // form once Return commits it.
    typeInto(address, QStringLiteral("example.org"));
    EXPECT_EQ(page(32).source, WebPage::Source(WebPage::Live{QUrl(QStringLiteral("https://example.org"))}));
    EXPECT_EQ(section()->addressField()->text(), QStringLiteral("https://example.org"));
    EXPECT_FALSE(section()->isRowShown(section()->addressHint()));
}

TEST_F(InspectorWebSectionTest, ARefusedAddressKeepsTheStoredOneAndTheTypedText)
{
    panel->setSelection(test::ids({3}));
    // A copy, not a reference, so that the comparison in the loop is with the settings from before
    // the typing.
    const WebPage before = page(32);
    // One text that is no address, one with a scheme other than http or https, and one empty. The
    // empty case shows that clearing the field does not clear the stored address.
    const QString refused[] = {QStringLiteral("a b"), QStringLiteral("ftp://example.org"), QString()};
    for (const QString& text : refused) {
        SCOPED_TRACE(text.toStdString());
        typeInto(section()->addressField(), text);
        EXPECT_EQ(page(32), before);
        // The field keeps the refused text so that it can be corrected, while the project still
        // holds the old address; the hint explains the difference between the two.
        EXPECT_EQ(section()->addressField()->text(), text);
        EXPECT_TRUE(section()->isRowShown(section()->addressHint()));
        EXPECT_EQ(section()->addressHint()->text(), QStringLiteral("Nur http- oder https-Adressen."));
    }
}

// A slider position is the zoom times 20, so one step is 0.05 or five percent. The range 5 to 80
// covers a zoom of 0.25 to 4.0, and position 37 gives 37 / 20 = 1.85, shown as "185 %".
TEST_F(InspectorWebSectionTest, TheZoomSliderStepsByAFiftiethAndShowsWholePercent)
{
    Project zoomed = project->project();
    // Starting at the lowest zoom checks the way from stored value to slider, and makes the first
    // position in the table, 20, a real change.
    zoomed.editWebPage(uuid(30), [](WebPage& item) { item.zoom = 0.25; });
    project->setProject(zoomed);
    panel->setSelection(test::ids({1}));
    QSlider* slider = section()->zoomSlider();
    EXPECT_EQ(slider->minimum(), 5);
    EXPECT_EQ(slider->maximum(), 80);
    EXPECT_EQ(slider->value(), 5);
    EXPECT_EQ(section()->zoomText()->text(), QStringLiteral("25 %"));

    // The clock moves on before the steps are counted and then stands still through the loop, so
    // the four slider moves belong to one burst of editing.
    clock.advance(5.0);
    const int stepsBefore = int(project->undo().stack().count());
    const struct {
        int position;
        double zoom;
        const char* text;
    } cases[] = {{20, 1.0, "100 %"}, {37, 1.85, "185 %"}, {80, 4.0, "400 %"}, {5, 0.25, "25 %"}};
    for (const auto& item : cases) {
        SCOPED_TRACE(item.position);
        slider->setValue(item.position);
        EXPECT_DOUBLE_EQ(double(page(30).zoom), item.zoom);
        EXPECT_EQ(section()->zoomText()->text(), QString::fromUtf8(item.text));
    }
    // Four changes without any time between them add a single undo step, so dragging the slider
    // can be undone at once.
    EXPECT_EQ(int(project->undo().stack().count()), stepsBefore + 1);
}

TEST_F(InspectorWebSectionTest, ScrollFieldsReadWholeNumbersOfTheLocaleHeldToTheirRange)
{
    panel->setSelection(test::ids({1}));
    panel->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    // The cases build on each other and must stay in this order. "unreadable" expects the 12345
    // left by "grouped digits", and "a fraction" expects the 100000 left by "beyond the range",
    // because refused input brings back the stored number.
    const struct {
        const char* name;
        bool isX;
        QString typed;
        qint64 stored;
        QString shown;
    } cases[] = {
        {"negative", true, QStringLiteral("-20"), 0, QStringLiteral("0")},
        {"beyond the range", false, QStringLiteral("250000"), 100000, QStringLiteral("100.000")},
        {"grouped digits", true, QStringLiteral("12.345"), 12345, QStringLiteral("12.345")},
        {"unreadable", true, QStringLiteral("zwanzig"), 12345, QStringLiteral("12.345")},
        {"a fraction", false, QStringLiteral("1,5"), 100000, QStringLiteral("100.000")},
    };
    // In the German locale the point groups digits, so "12.345" is read as 12345, while the comma
    // in "1,5" makes a fraction, which is refused rather than rounded. Whole numbers outside the
    // range are held to it: -20 becomes 0 and 250000 becomes 100000.
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        QLineEdit* field = item.isX ? section()->scrollXField() : section()->scrollYField();
        typeInto(field, item.typed);
        EXPECT_EQ(item.isX ? qint64(page(30).scrollX) : qint64(page(30).scrollY), item.stored);
        EXPECT_EQ(field->text(), item.shown);
    }
    // The last case typed into the other field; the horizontal value must not have moved with it.
    EXPECT_EQ(qint64(page(30).scrollX), 12345);
}

TEST_F(InspectorWebSectionTest, ScrollFieldsFollowTheLocale)
{
    Project scrolled = project->project();
    scrolled.editWebPage(uuid(30), [](WebPage& item) { item.scrollY = 100000; });
    project->setProject(scrolled);
    panel->setSelection(test::ids({1}));
    EXPECT_EQ(section()->scrollYField()->text(), QStringLiteral("100.000"));
    // Changing the locale alone must rewrite the field: neither the selection nor the stored
    // 100000 changes, just the grouping sign.
    section()->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(section()->scrollYField()->text(), QStringLiteral("100,000"));
}

TEST_F(InspectorWebSectionTest, TypedCssIsStoredOnlyWithApplyAndCutToTheLimit)
{
    panel->setSelection(test::ids({1}));
    QPushButton* apply = section()->applyButton();
    EXPECT_EQ(apply->text(), QStringLiteral("Anwenden"));
    // The button is enabled while the editor's text differs from the stored CSS. Both are empty
    // here.
    EXPECT_FALSE(apply->isEnabled());

    QTest::keyClicks(section()->cssEditor(), QStringLiteral("body{}"));
    EXPECT_TRUE(apply->isEnabled());
    EXPECT_TRUE(page(30).customCSS.isEmpty());
    apply->click();
    EXPECT_EQ(page(30).customCSS.text(), QStringLiteral("body{}"));
    EXPECT_FALSE(apply->isEnabled());

    // 5000 characters over the limit of 20000. The text is set in one go, and the button accepts
    // it because the cut happens on applying, not while typing.
    const QString tooLong(25000, QLatin1Char('a'));
    section()->cssEditor()->setPlainText(tooLong);
    ASSERT_TRUE(apply->isEnabled());
    apply->click();
    EXPECT_EQ(page(30).customCSS.text(), tooLong.left(20000));
    // The editor has to take over the shortened text. If it kept all 25000 characters it would
    // still differ from the stored CSS, and the button would stay enabled.
    EXPECT_EQ(section()->cssEditor()->toPlainText(), tooLong.left(20000));
    EXPECT_FALSE(apply->isEnabled());
}

// The section has to tell a refresh caused by another setting from one in which the draft's own
// value changed. Only the second may overwrite what is being typed.
TEST_F(InspectorWebSectionTest, DraftsYieldOnlyToAChangeOfTheirOwnStoredValue)
{
    panel->setSelection(test::ids({3}));
    // Storing "h1{}" first matters: without it the stored CSS would be empty before and after the
    // later reset, and the "h2{}" draft would rightly survive.
    section()->cssEditor()->setPlainText(QStringLiteral("h1{}"));
    section()->applyButton()->click();
    section()->cssEditor()->setPlainText(QStringLiteral("h2{}"));
    typeInto(section()->addressField(), QStringLiteral("example.net/neu"), false);

    // Other settings change: the typing stays.
    section()->zoomSlider()->setValue(30);
    section()->audioSwitch()->click();
    EXPECT_EQ(section()->cssEditor()->toPlainText(), QStringLiteral("h2{}"));
    EXPECT_EQ(section()->addressField()->text(), QStringLiteral("example.net/neu"));
    EXPECT_TRUE(section()->applyButton()->isEnabled());

    // The stored CSS goes back to empty and the address to another one.
    Project reverted = project->project();
    // Both values differ from what was stored when the drafts were typed, so both drafts give way,
    // and the button is disabled because editor and stored CSS match again.
    reverted.editWebPage(uuid(32), [](WebPage& item) {
        item.customCSS = QString();
        item.source = WebPage::Live{QUrl(QStringLiteral("https://example.com/alt"))};
    });
    project->setProject(reverted);
    EXPECT_EQ(section()->cssEditor()->toPlainText(), QString());
    EXPECT_EQ(section()->addressField()->text(), QStringLiteral("https://example.com/alt"));
    EXPECT_FALSE(section()->applyButton()->isEnabled());
}

TEST_F(InspectorWebSectionTest, UndoingTheCssOrAddressReplacesTheDraft)
{
    panel->setSelection(test::ids({3}));
    typeInto(section()->addressField(), QStringLiteral("example.org"));
    // The pause keeps the address and the CSS in separate undo steps. The first undo below takes
    // back the CSS alone, the second the address.
    clock.advance(5.0);
    section()->cssEditor()->setPlainText(QStringLiteral("h1{}"));
    section()->applyButton()->click();
    ASSERT_EQ(page(32).customCSS.text(), QStringLiteral("h1{}"));

    // The undo changes the project behind the section's back; the editor has to follow to the
    // empty text instead of treating "h1{}" as a draft to keep.
    project->undo().stack().undo();
    EXPECT_EQ(section()->cssEditor()->toPlainText(), QString());
    EXPECT_FALSE(section()->applyButton()->isEnabled());
    EXPECT_EQ(section()->addressField()->text(), QStringLiteral("https://example.org"));
    project->undo().stack().undo();
    EXPECT_EQ(section()->addressField()->text(), QStringLiteral("https://example.com/start"));
}

TEST_F(InspectorWebSectionTest, AnotherMediumStartsTheDraftsAnew)
{
    panel->setSelection(test::ids({3}));
    section()->cssEditor()->setPlainText(QStringLiteral("h2{}"));
    typeInto(section()->addressField(), QStringLiteral("example.net"), false);
    // Cues 3 and 4 share medium 32, so the way leads over medium 30 to make the section really
    // change its medium. Coming back must show the stored values, not the abandoned drafts.
    panel->setSelection(test::ids({1}));
    EXPECT_EQ(section()->cssEditor()->toPlainText(), QString());
    panel->setSelection(test::ids({4}));
    EXPECT_EQ(section()->cssEditor()->toPlainText(), QString());
    EXPECT_EQ(section()->addressField()->text(), QStringLiteral("https://example.com/start"));
}

TEST_F(InspectorWebSectionTest, FallbackOffersBlackThenTheImages)
{
    panel->setSelection(test::ids({1}));
    QComboBox* fallback = section()->fallbackPicker();
    // Position 0 is black and stands for no image; the images follow in the order of the media
    // list. Web media are left out, so position 2 is image 11.
    ASSERT_EQ(fallback->count(), 3);
    EXPECT_EQ(fallback->itemText(0), QStringLiteral("Schwarz"));
    EXPECT_EQ(fallback->itemText(1), QStringLiteral("Foyer.png"));
    EXPECT_EQ(fallback->itemText(2), QStringLiteral("Logo.png"));
    EXPECT_EQ(fallback->currentIndex(), 0);

    fallback->activated(2);
    EXPECT_EQ(page(30).fallbackImageID, std::optional(uuid(11)));
    EXPECT_EQ(section()->fallbackPicker()->currentIndex(), 2);
    // Choosing black clears the stored id to nullopt instead of storing a special value.
    section()->fallbackPicker()->activated(0);
    EXPECT_EQ(page(30).fallbackImageID, std::nullopt);

    Project noImages = project->project();
    // The images vanish while the section is on screen, so the choices must be rebuilt from the
    // new project without a new selection.
    std::erase_if(noImages.media, [](const Medium& medium) { return medium.kind == Kind::image; });
    project->setProject(noImages);
    ASSERT_EQ(section()->fallbackPicker()->count(), 1);
    EXPECT_EQ(section()->fallbackPicker()->itemText(0), QStringLiteral("Schwarz"));
}

TEST_F(InspectorWebSectionTest, SoundSwitchAndSharedMedium)
{
    panel->setSelection(test::ids({3}));
    EXPECT_EQ(section()->audioSwitch()->text(), QStringLiteral("Ton der Seite"));
    EXPECT_FALSE(section()->audioSwitch()->isChecked());
    section()->audioSwitch()->click();
    EXPECT_TRUE(page(32).allowsAudio);
    // Position 40 is a zoom of 2.0, which the other cue shows as "200 %" below.
    section()->zoomSlider()->setValue(40);

    // The other cue of the same medium sees the change.
    panel->setSelection(test::ids({4}));
    EXPECT_TRUE(section()->audioSwitch()->isChecked());
    EXPECT_EQ(section()->zoomText()->text(), QStringLiteral("200 %"));
}

TEST_F(InspectorWebSectionTest, AMediumWithoutSettingsShowsItsEntryFileAndPlaysAfterTheFirstChange)
{
    // This reference is used only before the first edit. Afterwards the medium is looked up again,
    // because the edit may replace the project it points into.
    const Medium& bare = *project->project().medium(uuid(33));
    ASSERT_FALSE(bare.web.has_value());
    EXPECT_FALSE(project->document().media.playable(bare, std::nullopt).has_value());

    panel->setSelection(test::ids({5}));
    ASSERT_TRUE(shows());
    // The name comes from the folder, as there are no settings to read it from: start.html is its
    // one HTML file, and logo.png does not count. The zoom shows its default.
    EXPECT_EQ(section()->entryText()->text(), QStringLiteral("start.html"));
    EXPECT_EQ(section()->zoomText()->text(), QStringLiteral("100 %"));

    // The first change writes a complete WebPage, not just the zoom of 30 / 20 = 1.5. The entry
    // file found in the folder is stored with it, and that makes the medium playable.
    section()->zoomSlider()->setValue(30);
    ASSERT_TRUE(project->project().medium(uuid(33))->web.has_value());
    EXPECT_EQ(page(33).source, WebPage::Source(WebPage::Package{QStringLiteral("start.html")}));
    EXPECT_DOUBLE_EQ(double(page(33).zoom), 1.5);
    const std::optional<PlayableMedium> playable
        = project->document().media.playable(*project->project().medium(uuid(33)), std::nullopt);
    ASSERT_TRUE(playable.has_value());
    EXPECT_TRUE(playable->url.toLocalFile().endsWith(QStringLiteral("/start.html")));
}

// The binding reads the document whenever it is asked and hands a changed project to the writer.
// The three bindings share one record of writes, so the two that must write nothing come first.
TEST(WebPageBindingTest, WritesReachOnlyAWebMediumThatIsStillThere)
{
    ProjectDocument document;
    document.project.media = {test::medium(10, Kind::image), test::medium(30, Kind::web)};
    std::optional<Project> written;
    const Binding<WebPage> gone = webPageBinding([&document]() -> const ProjectDocument& { return document; },
        [&written](Project changed) { written = std::move(changed); }, uuid(99), [] { return std::nullopt; });
    // Reading through an id that is not in the project still gives usable default settings instead
    // of failing.
    EXPECT_EQ(gone.get().source, WebPage::Source(WebPage::Package{QStringLiteral("index.html")}));
    WebPage zoomed;
    zoomed.zoom = 2.0;
    gone.set(zoomed);
    EXPECT_FALSE(written.has_value());

    const Binding<WebPage> image = webPageBinding([&document]() -> const ProjectDocument& { return document; },
        [&written](Project changed) { written = std::move(changed); }, uuid(10), [] { return std::nullopt; });
    // This medium exists but is an image, so the write must be dropped here too; finding the id is
    // not enough.
    image.set(zoomed);
    EXPECT_FALSE(written.has_value());

    const Binding<WebPage> web = webPageBinding([&document]() -> const ProjectDocument& { return document; },
        [&written](Project changed) { written = std::move(changed); }, uuid(30), [] { return std::nullopt; });
    // A folder that cannot be found opens "index.html".
    EXPECT_EQ(web.get().source, WebPage::Source(WebPage::Package{QStringLiteral("index.html")}));
    web.set(zoomed);
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(written->medium(uuid(30))->web, std::optional(zoomed));
}

} // namespace
} // namespace vorlane
