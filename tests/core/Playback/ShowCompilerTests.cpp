/*
 * Checks how compileShow() turns an editable Project into the CueShow that playback uses. The
 * fixture holds a project, a media store and a table of file lengths; each test adds cues,
 * compiles and compares the result by index, which works because the show keeps the project's cue
 * order. Lengths come through a callback that also records the files asked for. Later tests check
 * what is shared: layers, media and schedules are held once, yet an edit on one side must not
 * reach the other.
 */
#include "Playback/ShowCompiler.h"

#include "Model/CueTitles.h"

#include "support/EditingProjects.h"
#include "support/QtPrinters.h"
#include "support/Utf8.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace vorlane {
namespace {

using test::uuid;

using test::u;

const QString package = u("/shows/Show.vellamoor");

QUrl stored(const char* name)
{
    return QUrl::fromLocalFile(package + u("/Media/") + u(name));
}

// A project with one medium of every kind and two outputs; cues are added per test.
class ShowCompilerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_project.outputs = {OutputDefinition(uuid(1), u("Links")), OutputDefinition(uuid(2), u("Rechts"))};
        WebPage page;
        page.source = WebPage::Package{u("index.html")};
        page.fallbackImageID = uuid(10);
        // Names a picture that is not among the media, for the case where the fallback cannot be
        // found.
        WebPage orphanFallback = page;
        orphanFallback.fallbackImageID = uuid(99);
        m_project.media = {
            Medium{uuid(10), Medium::Kind::image, u("bild.png"), u("Bild")},
            Medium{uuid(11), Medium::Kind::video, u("film.mov"), u("Film")},
            Medium{uuid(12), Medium::Kind::audio, u("ton.wav"), u("Ton")},
            Medium{uuid(13), Medium::Kind::web, u("seite.web"), u("Seite"), page},
            Medium{uuid(14), Medium::Kind::web, u("ohne.web"), u("Ohne Ersatz"), orphanFallback},
        };
    }
    // Numbers the cue by its position, starting at 1, which the generated titles rely on. The
    // returned reference points into the project's vector and holds only until the next cue is
    // added, so callers finish with one cue before adding another.
    Cue& addCue(int id, std::optional<int> medium, std::optional<int> output = std::nullopt)
    {
        m_project.cues.emplace_back(uuid(id), QString::number(m_project.cues.size() + 1), medium ? std::optional(uuid(*medium)) : std::nullopt,
                                    output ? std::optional(uuid(*output)) : std::nullopt);
        return m_project.cues.back();
    }
    // Passing std::nullopt compiles a document that has no path yet. The recorded requests are not
    // cleared between calls.
    CueShow compile(std::optional<QString> at = package)
    {
        return compileShow(m_project, m_media, at, [this](const QUrl& file) -> std::optional<double> {
            m_asked.push_back(file);
            // A file without an entry has an unknown length, which is different from a length of
            // zero.
            const auto found = m_lengths.find(file);
            return found != m_lengths.end() ? std::optional(found->second) : std::nullopt;
        });
    }

    Project m_project;
    MediaStore m_media;
    std::map<QUrl, double> m_lengths;
    std::vector<QUrl> m_asked;
};

TEST_F(ShowCompilerTest, VisualCuesGoToTheirOutputAudioCuesToNone)
{
    addCue(100, 10);
    addCue(101, 10, 2);
    addCue(102, 12, 2); // an audio cue that names an output
    addCue(103, 10, 77); // an output that does not exist is passed on
    const CueShow show = compile();
    EXPECT_EQ(show.primaryOutputID, uuid(1));
    EXPECT_EQ(show.outputs, m_project.outputs);
    ASSERT_EQ(show.cues.size(), 4u);
    EXPECT_EQ(show.cues[0].outputID, uuid(1));
    EXPECT_EQ(show.cues[1].outputID, uuid(2));
    EXPECT_EQ(show.cues[2].outputID, std::nullopt);
    EXPECT_TRUE(show.cues[2].isAudio());
    EXPECT_EQ(show.cues[3].outputID, uuid(77));

    // Without outputs there is no primary output and no output for visual cues.
    m_project.outputs.clear();
    // The same cues are compiled a second time; segments() still answers with one segment carrying
    // the id it was asked for.
    const CueShow bare = compile();
    EXPECT_EQ(bare.primaryOutputID, std::nullopt);
    EXPECT_EQ(bare.cues[0].outputID, std::nullopt);
    EXPECT_EQ(bare.segments(uuid(5)).size(), 1u);
    EXPECT_EQ(bare.segments(uuid(5))[0].id, uuid(5));
}

TEST_F(ShowCompilerTest, LengthsAndEndRules)
{
    m_lengths[stored("film.mov")] = 30.0;
    addCue(100, 11).inPoint = 10.0; // known length: runs to the end
    Cue& trimmed = addCue(101, 11);
    trimmed.inPoint = 10.0;
    trimmed.outPoint = 25.0;
    Cue& reversed = addCue(102, 12);
    reversed.inPoint = 10.0;
    reversed.outPoint = 5.0;
    addCue(103, 12); // unknown length
    addCue(104, 10).stillDuration = 8.0;
    addCue(105, 13).stillDuration = 12.0;
    const CueShow show = compile();

    // In cue order: 30 - 10 gives 20, 25 - 10 gives 15, and an out point before the in point gives
    // 0 instead of -5. The untrimmed sound has no length to work from, so its duration stays open
    // and it ends with its medium. Stills and web pages take their still duration and do not end
    // with their medium.
    const struct {
        std::optional<double> duration;
        bool endsWithMedia;
    } expected[] = {{20.0, true}, {15.0, true}, {0.0, false}, {std::nullopt, true}, {8.0, false}, {12.0, false}};
    ASSERT_EQ(show.cues.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(show.cues[i].duration, expected[i].duration);
        EXPECT_EQ(show.cues[i].endsWithMedia, expected[i].endsWithMedia);
    }
    // Each file is asked for once, however many cues show it, and a still's never.
    EXPECT_EQ(m_asked, (std::vector<QUrl>{stored("film.mov"), stored("ton.wav")}));
}

TEST_F(ShowCompilerTest, MediaResolveThroughTheStore)
{
    Cue& withLayers = addCue(100, 10);
    withLayers.layers = {Layer::image(uuid(10)), Layer::text(u("Hallo"))};
    addCue(101, 13);
    addCue(102, 14);
    const CueShow show = compile();

    const ShowCue::Media* image = show.cues[0].media();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->item, (PlayableMedium{m_project.media[0], stored("bild.png"), std::nullopt, std::nullopt}));
    // Compared with the store's own result for the same layers, so the test does not repeat how
    // layers are resolved.
    EXPECT_EQ(image->layers, m_media.renderLayers(m_project.cues[0].layers, m_project, package));
    EXPECT_EQ(image->layers.size(), 2u);

    // A web page gets its fallback picture's file, when that medium exists.
    EXPECT_EQ(*show.cues[1].item(),
              (PlayableMedium{m_project.media[3], stored("seite.web/index.html"), stored("seite.web"), stored("bild.png")}));
    EXPECT_TRUE(show.cues[1].waitsForMedia());
    // The fallback id names no medium, so the field stays empty while the page itself still
    // compiles.
    EXPECT_EQ(show.cues[2].item()->fallbackImageURL, std::nullopt);
}

TEST_F(ShowCompilerTest, UnresolvableMediaCompileAsMissing)
{
    Cue& deleted = addCue(100, 55, 2);
    // Set to show that a missing medium's cue gets duration 0 and not these 9 seconds.
    deleted.stillDuration = 9.0;
    addCue(101, 10); // stored, but the document was never saved
    addCue(102, 55).name = u("Gelöscht");
    const CueShow show = compile(std::nullopt);
    for (const ShowCue& cue : show.cues) {
        SCOPED_TRACE(cue.title.toStdString());
        EXPECT_TRUE(cue.isMissing());
        EXPECT_EQ(cue.duration, 0.0);
        EXPECT_EQ(cue.outputID, std::nullopt);
        EXPECT_FALSE(cue.endsWithMedia);
    }
    // Without a cue name the title comes from the medium; without a medium either, it is the
    // general one for control cues.
    EXPECT_EQ(show.cues[0].title, u("Steuer-Cue"));
    EXPECT_EQ(show.cues[1].title, u("Bild"));
    EXPECT_EQ(show.cues[2].title, u("Gelöscht"));
}

TEST_F(ShowCompilerTest, ControlCuesRunForTheirActionAndAreTitledByIt)
{
    addCue(100, 11).name = u("Intro");
    // Its fade of two seconds becomes the cue's duration; the fade action below gives four, and a
    // cue without an action 0.
    addCue(101, std::nullopt).action = CueAction{StopAction{StopAction::Cue{uuid(100)}, 2.0}};
    addCue(102, std::nullopt).action = CueAction{FadeAction{uuid(100), 0.5, std::nullopt, 4.0, true}};
    addCue(103, std::nullopt);
    Cue& named = addCue(104, std::nullopt);
    named.action = CueAction{StopAction{StopAction::Output{uuid(2)}, 1.0}};
    named.name = u("Rechts aus");
    const CueShow show = compile();

    // The first row belongs to a video cue and is checked for its title only; its duration is not
    // compared. The loop below begins at 1 for that reason.
    const struct {
        std::optional<double> duration;
        QString title;
    } expected[] = {
        {std::nullopt, u("Intro")},
        {2.0, title(m_project, *m_project.cues[1].action)},
        {4.0, title(m_project, *m_project.cues[2].action)},
        {0.0, u("Steuer-Cue")},
        {1.0, u("Rechts aus")},
    };
    // Pins one generated title to a literal, since the others are compared with what title()
    // returns.
    EXPECT_EQ(expected[1].title, u("Stopp Cue 1 Intro"));
    for (size_t i = 1; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(std::holds_alternative<ShowCue::Control>(show.cues[i].content));
        EXPECT_EQ(show.cues[i].duration, expected[i].duration);
        EXPECT_EQ(show.cues[i].title, expected[i].title);
        EXPECT_EQ(show.cues[i].outputID, std::nullopt);
        EXPECT_EQ(show.cues[i].action, m_project.cues[i].action);
    }
    EXPECT_EQ(show.cues[0].title, expected[0].title);
}

TEST_F(ShowCompilerTest, CueFieldsAreCopied)
{
    Cue& cue = addCue(100, 11);
    cue.number = u("7a");
    cue.wait = 1.5;
    cue.followAction = FollowAction::continueWithNext;
    cue.postWait = 2.5;
    cue.blendIn = 0.7;
    cue.blendOut = 0.8;
    cue.volume = 0.6;
    cue.fadeIn = 1.0;
    cue.fadeOut = 2.0;
    cue.isMuted = true;
    cue.scaling = ContentScaling::fill;
    cue.inPoint = 3.0;
    cue.outPoint = 9.0;
    cue.schedule = CueSchedule(600, {2, 3});
    const ShowCue show = compile().cues[0];
    EXPECT_EQ(show.id, cue.id);
    EXPECT_EQ(show.number, u("7a"));
    EXPECT_EQ(show.title, u("Film"));
    EXPECT_EQ(show.wait, 1.5);
    EXPECT_EQ(show.followAction, FollowAction::continueWithNext);
    EXPECT_EQ(show.postWait, 2.5);
    EXPECT_EQ(show.blendIn, 0.7);
    EXPECT_EQ(show.blendOut, 0.8);
    EXPECT_EQ(show.audio, (AudioLevel{0.6, 1.0, 2.0, true}));
    EXPECT_EQ(show.scaling, ContentScaling::fill);
    EXPECT_EQ(show.inPoint, 3.0);
    EXPECT_EQ(show.outPoint, 9.0);
    EXPECT_EQ(show.schedule, cue.schedule);
    // 9 - 3: with both points set, the length of the file, unknown here, is not needed.
    EXPECT_EQ(show.duration, 6.0);
}

// A clock on every cue must not copy the scheduled cues once per clock: the
// show would grow with the square of its cues.
TEST_F(ShowCompilerTest, EveryClockLayerSharesTheOneSchedule)
{
    for (int i = 0; i < 3; ++i) {
        Cue& cue = addCue(100 + i, 10);
        cue.name = u("Programmpunkt");
        cue.schedule = CueSchedule(600 + i);
        cue.layers = {Layer::text(u("Uhr")), Layer::clock(ClockStyle())};
    }
    const CueShow show = compile();
    const std::vector<ScheduledEntry> expected = {
        {u("Programmpunkt"), CueSchedule(600)}, {u("Programmpunkt"), CueSchedule(601)}, {u("Programmpunkt"), CueSchedule(602)}};
    const std::vector<ScheduledEntry>* shared = nullptr;
    for (const ShowCue& cue : show.cues) {
        ASSERT_NE(cue.media(), nullptr);
        const std::vector<RenderLayer>& layers = cue.media()->layers;
        ASSERT_EQ(layers.size(), 2u);
        // The plain text layer carries no entries; the schedule goes to the clock layer beside it,
        // the one that has a use for it.
        EXPECT_TRUE(layers[0].schedule.entries().empty());
        EXPECT_EQ(layers[1].schedule.entries(), expected);
        // Compares addresses, not contents: the first cue sets the address and each later one must
        // refer to the same vector.
        if (shared) {
            EXPECT_EQ(&layers[1].schedule.entries(), shared);
        }
        shared = &layers[1].schedule.entries();
    }
}

// A medium played by many cues is held once: a copy per cue made a large show
// several times its size. Changing one cue's medium afterwards (as a live edit
// of a copied show does) leaves the cues it shared it with as they were.
TEST_F(ShowCompilerTest, CuesOfOneMediumShareItAndChangeApart)
{
    addCue(100, 13);
    addCue(101, 13);
    addCue(102, 11);
    CueShow show = compile();
    ASSERT_NE(show.cues[0].item(), nullptr);
    // item() returns a pointer, so these two lines compare identity: same medium, same object.
    EXPECT_EQ(show.cues[0].item(), show.cues[1].item());
    EXPECT_NE(show.cues[0].item(), show.cues[2].item());
    EXPECT_EQ(show.cues[0].item()->fallbackImageURL, stored("bild.png"));

    const CueShow before = show;
    // edit() gives this cue a medium of its own before the change. The other cue and the copied
    // show, which held the same object, keep the old URL.
    std::get<ShowCue::Media>(show.cues[0].content).item.edit().url = stored("neu.html");
    EXPECT_EQ(show.cues[0].item()->url, stored("neu.html"));
    EXPECT_EQ(show.cues[1].item()->url, before.cues[1].item()->url);
    EXPECT_EQ(before.cues[0].item()->url, before.cues[1].item()->url);
    EXPECT_NE(show, before);
    // Putting the old cue back makes the shows equal again, since equality looks at content.
    show.cues[0] = before.cues[0];
    EXPECT_EQ(show, before);
}

TEST_F(ShowCompilerTest, TheShowSharesTheCuesLayersAndKeepsThemWhenACueChanges)
{
    const Layer text = Layer::text(u("Willkommen"));
    addCue(100, 11).layers = {text, Layer::image(uuid(10))};
    m_project.cues.push_back(m_project.cues[0]); // a copy shares the layers
    m_project.cues[1].id = uuid(101);
    const CueShow show = compile();
    ASSERT_EQ(show.cues[0].media()->layers.size(), 2u);
    // The addresses of the layer values show that both cues of the show still refer to the
    // project's object and that nothing was copied on the way.
    EXPECT_EQ(&*show.cues[0].media()->layers[0].layer, &*m_project.cues[0].layers[0]);
    EXPECT_EQ(&*show.cues[1].media()->layers[0].layer, &*m_project.cues[0].layers[0]);
    EXPECT_EQ(show.cues[0].media()->layers[1].imageURL, stored("bild.png"));

    // An edit of one cue reaches neither the cue it was copied with nor the
    // show compiled before.
    m_project.cues[1].updateLayer(text.id, [](Layer& layer) { layer.width = 0.9; });
    EXPECT_EQ(m_project.cues[0].layers[0]->width, text.width);
    EXPECT_EQ(m_project.cues[1].layers[0]->width, 0.9);
    EXPECT_EQ(show.cues[1].media()->layers[0].layer->width, text.width);
    const CueShow edited = compile();
    EXPECT_NE(edited, show);
    EXPECT_EQ(edited.cues[0], show.cues[0]);
    EXPECT_EQ(edited.cues[1].media()->layers[0].layer->width, 0.9);
}

// Compiled shows compare by content, not by what they share with the
// project or each other: each edit of the project between two compiles
// leaves the shows equal or makes them differ.
TEST_F(ShowCompilerTest, ShowsCompareByContentNotBySharing)
{
    struct Case {
        const char* edit;
        std::function<void(Project&)> change;
        bool staysEqual;
    };
    // Chosen in advance because the cases below look the layer up by id and are written before the
    // cue exists.
    const QUuid text = QUuid::createUuid();
    // Replaces each layer and action by a fresh copy of its value: the content stays equal, but
    // these are no longer shared with the earlier show.
    const auto holdApart = [](Project& project) {
        for (Cue& cue : project.cues) {
            for (SharedLayer& layer : cue.layers) {
                layer = Layer(*layer);
            }
            cue.action = cue.action ? std::optional(CueAction(*cue.action)) : std::nullopt;
        }
    };
    const Case cases[] = {
        {"nothing", [](Project&) {}, true},
        {"every layer and action held apart", holdApart, true},
        {"a layer's width", [&](Project& p) { p.cues[0].updateLayer(text, [](Layer& layer) { layer.width = 0.9; }); }, false},
        {"a layer less", [](Project& p) { p.cues[0].layers.pop_back(); }, false},
        {"a stop's fade", [](Project& p) { p.cues[1].action = CueAction{StopAction{StopAction::Cue{uuid(100)}, 3.0}}; }, false},
        {"no action", [](Project& p) { p.cues[1].action.reset(); }, false},
        {"the schedule's weekdays", [](Project& p) { p.cues[0].schedule = CueSchedule(600, {2}); }, false},
        {"no schedule", [](Project& p) { p.cues[0].schedule.reset(); }, false},
    };
    Cue& shown = addCue(100, 10);
    Layer layer = Layer::text(u("Willkommen"));
    layer.id = text;
    shown.layers = {layer, Layer::logo()};
    shown.schedule = CueSchedule(600, {2, 3});
    addCue(101, std::nullopt).action = CueAction{StopAction{StopAction::Cue{uuid(100)}, 2.0}};
    // Each case starts again from this copy, so the edits do not add up.
    const Project original = m_project;
    const CueShow before = compile();
    for (const Case& c : cases) {
        m_project = original;
        c.change(m_project);
        const CueShow after = compile();
        // Checked in both directions, as equality must not depend on which show is on the left.
        EXPECT_EQ(after == before, c.staysEqual) << c.edit;
        EXPECT_EQ(before == after, c.staysEqual) << c.edit;
    }
}

TEST_F(ShowCompilerTest, GroupsBecomeRangesOrAreLeftOut)
{
    for (int i = 0; i < 5; ++i) {
        addCue(100 + i, 10);
    }
    // Sets the bounds only; mode, crossfade and shuffling stay as CueGroup::empty() left them,
    // which the expected values Loop, 0.5 and false below reflect.
    auto group = [](int id, int first, int last) {
        CueGroup result = CueGroup::empty(uuid(id), u("G"));
        result.firstCueID = uuid(first);
        result.lastCueID = uuid(last);
        return result;
    };
    CueGroup counted = group(200, 101, 103);
    counted.mode = CueGroup::RepeatCount{3};
    counted.crossfade = 1.5;
    counted.isShuffled = true;
    m_project.groups = {
        counted,
        group(201, 103, 101), // reversed
        CueGroup::empty(uuid(202), u("leer")),
        group(203, 104, 104), // one cue
        group(204, 100, 199), // a bound names no cue
        group(205, 100, 104),
    };
    // Three of the six groups remain, in project order. Cue ids 100 to 104 stand at indexes 0 to
    // 4, so the bounds 101 and 103 become the range 1 to 3, and the single cue 104 becomes 4 to 4.
    const CueShow show = compile();
    ASSERT_EQ(show.groups.size(), 3u);
    EXPECT_EQ(show.groups[0], (ShowGroup{uuid(200), {1, 3}, CueGroup::RepeatCount{3}, 1.5, true}));
    EXPECT_EQ(show.groups[1], (ShowGroup{uuid(203), {4, 4}, CueGroup::Loop{}, 0.5, false}));
    EXPECT_EQ(show.groups[2], (ShowGroup{uuid(205), {0, 4}, CueGroup::Loop{}, 0.5, false}));
}

TEST_F(ShowCompilerTest, DuplicateIdsResolveToTheFirstItem)
{
    addCue(100, 10).name = u("Erster");
    addCue(100, 10).name = u("Zweiter");
    addCue(101, 10);
    // A second medium with the id of the picture; a lookup that took the last match would give the
    // cues anders.mov.
    m_project.media.push_back(Medium{uuid(10), Medium::Kind::video, u("anders.mov"), u("Doppelt")});
    CueGroup group = CueGroup::empty(uuid(200), u("G"));
    group.firstCueID = uuid(100);
    group.lastCueID = uuid(101);
    m_project.groups = {group};
    const CueShow show = compile();
    // Id 100 stands at indexes 0 and 1, and the first one is the lower bound; 101 is at index 2.
    EXPECT_EQ(show.groups[0].range, (ShowGroup::Range{0, 2}));
    EXPECT_EQ(show.cues[2].item()->url, stored("bild.png"));
}

} // namespace
} // namespace vorlane
