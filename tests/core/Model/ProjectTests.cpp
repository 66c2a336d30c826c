/*
 * Checks the Project model: its defaults and decoding, the values derived from its lists, and the
 * edits that keep those lists consistent. Cues, media, groups and outputs refer to each other by
 * id, so many cases plant an id that leads nowhere and pin what a lookup, a duration or an issue
 * list makes of it. Groups store only their first and last cue, which is why their extent depends
 * on the current cue order and why removals have to move their bounds. Most tests run a table of
 * named cases against a small project with predictable ids.
 */
#include "Model/Project.h"

#include "support/EditingProjects.h"
#include "support/JsonTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

namespace vorlane {
namespace {

using test::json;
using test::uuid;

// Only a null number falls back to n. An explicitly empty one is kept, which the numbering test
// needs for its empty entry.
Cue cueNumbered(int n, const QString& number = QString())
{
    return Cue(uuid(n), number.isNull() ? QString::number(n) : number, std::nullopt, std::nullopt);
}

// A project with cues 0 … count-1 whose ids are uuid(0) … uuid(count-1).
Project withCues(int count)
{
    // A new Project already brings one output, so these projects have a valid target for outputID
    // without further setup.
    Project project;
    for (int i = 0; i < count; ++i) {
        project.cues.push_back(cueNumbered(i));
    }
    return project;
}

// A group over the cues uuid(first) … uuid(last), named just "Gruppe".
CueGroup plainGroup(int id, int first, int last)
{
    return CueGroup{uuid(id), QStringLiteral("Gruppe"), uuid(first), uuid(last)};
}

TEST(ProjectTest, NewProjectHasOneOutputAndTheCurrentVersion)
{
    const Project project;
    EXPECT_EQ(project.schemaVersion, 5);
    EXPECT_TRUE(project.media.empty());
    EXPECT_TRUE(project.cues.empty());
    EXPECT_TRUE(project.groups.empty());
    // Has to stop the test on failure, since front() on an empty list is undefined behaviour.
    ASSERT_EQ(project.outputs.size(), 1u);
    EXPECT_EQ(project.outputs.front().name, QStringLiteral("Ausgang 1"));
    EXPECT_TRUE(project.outputs.front().hasDefaultSurface());
    // Each new project draws its own output id, so tests must read the id from the project instead
    // of assuming one.
    EXPECT_NE(Project().outputs.front().id, project.outputs.front().id);
}

TEST(ProjectTest, RootReadsAbsentListsAsEmptyAndAbsentOutputsAsOneOutput)
{
    const Project bare = decodeProject(JsonReader(json(R"({"schemaVersion": 2})")));
    EXPECT_EQ(bare.schemaVersion, 2);
    EXPECT_TRUE(bare.media.empty() && bare.cues.empty() && bare.groups.empty());
    ASSERT_EQ(bare.outputs.size(), 1u);
    EXPECT_EQ(bare.outputs.front().name, QStringLiteral("Ausgang 1"));

    // A null list counts as absent, so the default output appears here too.
    const Project nulls = decodeProject(JsonReader(json(R"({"schemaVersion": 2, "media": null, "outputs": null})")));
    EXPECT_EQ(nulls.outputs.size(), 1u);

    // An explicit empty list is respected: a project saved without outputs must not gain one on
    // loading.
    const Project none = decodeProject(JsonReader(json(R"({"schemaVersion": 2, "outputs": []})")));
    EXPECT_TRUE(none.outputs.empty());

    // The schema version is the one key without a default. A fraction such as 2.5 is rejected
    // rather than rounded, and a single malformed cue id fails the whole project instead of
    // dropping that cue.
    EXPECT_EQ(test::decodingFailure(json(R"({"media": []})"), decodeProject), DecodingError::Kind::keyNotFound);
    EXPECT_EQ(test::decodingFailure(json(R"({"schemaVersion": 2.5})"), decodeProject),
        DecodingError::Kind::dataCorrupted);
    EXPECT_EQ(test::decodingFailure(json(R"({"schemaVersion": 2, "cues": [{"id": "x"}]})"), decodeProject),
        DecodingError::Kind::dataCorrupted);
}

// The required version is the lowest one that can express the content: 2 as the base, 3 for a stop
// cue, 4 for a surface that differs from the default, 5 for a web medium. It is derived from the
// content and not from schemaVersion, which is 5 in a new project.
TEST(ProjectTest, RequiredSchemaVersion)
{
    const Medium web{uuid(90), Medium::Kind::web, QString(), QStringLiteral("Seite"),
        WebPage{WebPage::Live{QUrl(QStringLiteral("https://example.com"))}}};
    Cue stop = cueNumbered(1);
    stop.action = CueAction{StopAction{}};
    // Applies one change to the surface of the default output, so each surface case differs from
    // the plain version 2 project in exactly one respect.
    const auto withSurface = [](auto change) {
        Project project;
        change(project.outputs.front().surface);
        return project;
    };
    struct Case {
        const char* name;
        Project project;
        qint64 version;
    };
    Project webOnly;
    webOnly.media.push_back(web);
    Project stopOnly;
    stopOnly.cues.push_back(stop);
    // Gathers features that must not raise the version, so a single one counted by mistake turns
    // the expected 2 into something else.
    Project plain = withCues(3);
    plain.cues[0].layers.push_back(Layer::logo());
    plain.cues[1].schedule = CueSchedule(600);
    plain.cues[2].outPoint = 4.0;
    plain.groups.push_back(plainGroup(50, 0, 2));
    // Holds triggers for versions 3, 4 and 5 at once; the highest has to win, whatever the order
    // of the checks.
    Project everything = stopOnly;
    everything.media.push_back(web);
    // Even a soft edge with default values counts, because its mere presence sets the surface
    // apart.
    everything.outputs.front().surface.softEdge = SoftEdge{};
    Project secondOutput;
    // The number of outputs does not matter, only whether one of them has left its default
    // surface.
    secondOutput.outputs.push_back(OutputDefinition::numbered(2));
    const Case cases[] = {
        {"empty", Project(), 2},
        {"cues, layers, schedules, trims and groups", plain, 2},
        {"a second output on its default surface", secondOutput, 2},
        {"a stop cue", stopOnly, 3},
        {"a soft edge", withSurface([](OutputSurface& s) { s.softEdge = SoftEdge{}; }), 4},
        {"a named segment", withSurface([](OutputSurface& s) { s.segments.front().name = QStringLiteral("Links"); }), 4},
        {"another segment id", withSurface([](OutputSurface& s) { s.segments.front().id = uuid(77); }), 4},
        {"a pixel size", withSurface([](OutputSurface& s) { s.size = PixelSize{3840, 1080}; }), 4},
        {"a wall", withSurface([](OutputSurface& s) { s.kind = SurfaceKind::videoWall; }), 4},
        {"no segments", withSurface([](OutputSurface& s) { s.segments.clear(); }), 4},
        {"a web medium", webOnly, 5},
        {"everything", everything, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.project.requiredSchemaVersion(), c.version);
    }
}

TEST(ProjectTest, DurationOfACue)
{
    Project project;
    project.media.push_back(Medium{uuid(80), Medium::Kind::video, QStringLiteral("v.mov"), QStringLiteral("Video")});
    project.media.push_back(Medium{uuid(81), Medium::Kind::image, QStringLiteral("b.png"), QStringLiteral("Bild")});
    Cue video(uuid(1), QStringLiteral("1"), uuid(80), std::nullopt);
    // With the in point at 10, a 30 s file plays for 20 s, and a 5 s file gives 0 rather than -5.
    // Without a known length the end is open and the duration stays empty.
    video.inPoint = 10.0;
    Cue trimmed = video;
    // The out point fixes the end by itself: 25 - 10 = 15, whether the file is 100 s long or of
    // unknown length.
    trimmed.outPoint = 25.0;
    Cue still(uuid(2), QStringLiteral("2"), uuid(81), std::nullopt);
    still.stillDuration = 7.0;
    // Medium 99 is not in the project, so nothing says it is an image. Its stillDuration of 7 is
    // ignored and the media length of 12 is used.
    Cue orphan(uuid(3), QStringLiteral("3"), uuid(99), std::nullopt);
    orphan.stillDuration = 7.0;
    Cue fade = cueNumbered(4);
    // The cue has a medium on purpose: the fade's own 4.5 s must win over the 30 s of the video.
    fade.mediumID = uuid(80);
    fade.action = CueAction{FadeAction{uuid(1), 0.5, std::nullopt, 4.5}};
    Cue stop = cueNumbered(5);
    stop.action = CueAction{StopAction{std::nullopt, 1.5}};
    struct Case {
        const char* name;
        // A reference is enough even for the temporary cue in the table, because brace
        // initialisation of an aggregate extends its lifetime to that of the array. Giving Case a
        // constructor would end that and leave the reference dangling.
        const Cue& cue;
        std::optional<double> mediaLength;
        std::optional<double> duration;
    };
    const Case cases[] = {
        {"video to its end", video, 30.0, 20.0},
        {"video shorter than the in point", video, 5.0, 0.0},
        {"video of unknown length", video, std::nullopt, std::nullopt},
        {"out point wins over the length", trimmed, 100.0, 15.0},
        {"out point without a length", trimmed, std::nullopt, 15.0},
        {"still", still, 30.0, 7.0},
        {"unknown medium is not a still", orphan, 12.0, 12.0},
        {"unknown medium without length", orphan, std::nullopt, std::nullopt},
        {"no medium", cueNumbered(6), 30.0, 0.0},
        {"fade", fade, 30.0, 4.5},
        {"stop", stop, std::nullopt, 1.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(project.duration(c.cue, c.mediaLength), c.duration);
    }
}

TEST(ProjectTest, MissingTargets)
{
    Project project = withCues(2);
    // Output ids are generated, so the id has to be taken from this project for the case that
    // expects a hit.
    const QUuid output = project.outputs.front().id;
    const auto controlCue = [](CueAction action) {
        Cue cue = cueNumbered(10);
        cue.action = action;
        return cue;
    };
    struct Case {
        const char* name;
        Cue cue;
        bool missing;
    };
    // A target counts as missing both when none is set and when its id leads nowhere. Each id is
    // looked up in the list of its own kind: uuid(0) names a cue here, so an output target with
    // that id is still missing.
    const Case cases[] = {
        {"ordinary cue", cueNumbered(10), false},
        {"fade without target", controlCue({FadeAction{}}), true},
        {"fade of an existing cue", controlCue({FadeAction{uuid(1)}}), false},
        {"fade of a removed cue", controlCue({FadeAction{uuid(7)}}), true},
        {"stop without target", controlCue({StopAction{}}), true},
        {"stop of an existing cue", controlCue({StopAction{StopAction::Cue{uuid(0)}}}), false},
        {"stop of a removed cue", controlCue({StopAction{StopAction::Cue{uuid(7)}}}), true},
        {"stop of the output", controlCue({StopAction{StopAction::Output{output}}}), false},
        {"stop of a removed output", controlCue({StopAction{StopAction::Output{uuid(7)}}}), true},
        {"stop of an output named by a cue id", controlCue({StopAction{StopAction::Output{uuid(0)}}}), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(project.hasMissingTarget(c.cue), c.missing);
    }
}

TEST(ProjectTest, GroupRangesAndTheGroupOfACue)
{
    Project project = withCues(6);
    // Groups 50 and 53 share cue 2, 52 runs backwards and 54 ends at a cue that does not exist.
    // Ranges are cue indices that include both ends, and a group with unusable bounds has no range
    // and therefore contains no cue.
    project.groups = {plainGroup(50, 1, 2), CueGroup::empty(uuid(51), QStringLiteral("leer")), plainGroup(52, 4, 3),
        plainGroup(53, 2, 4), plainGroup(54, 5, 99)};
    EXPECT_EQ(project.cueRange(project.groups[0]), (CueRange{1, 2}));
    EXPECT_EQ(project.cueRange(project.groups[1]), std::nullopt);
    EXPECT_EQ(project.cueRange(project.groups[2]), std::nullopt); // reversed
    EXPECT_EQ(project.cueRange(project.groups[4]), std::nullopt); // last cue gone

    // Turns the nullable pointer into an optional id, so a cue without a group can be compared
    // like any other result.
    const auto groupOf = [&](int cue) {
        const CueGroup* found = project.groupContaining(uuid(cue));
        return found ? std::optional<QUuid>(found->id) : std::nullopt;
    };
    EXPECT_EQ(groupOf(0), std::nullopt);
    EXPECT_EQ(groupOf(2), uuid(50)); // the first group in list order wins
    EXPECT_EQ(groupOf(3), uuid(53)); // the reversed group is found by no cue
    // Cue 5 is the first cue of group 54, but with the last one gone the group has no range to
    // contain it.
    EXPECT_EQ(groupOf(5), std::nullopt);
    EXPECT_EQ(groupOf(51), std::nullopt); // the empty group's own id names no cue
}

TEST(ProjectTest, ValidationIssuesInGroupOrderThenCueOrder)
{
    Project project = withCues(8);
    project.cues[1].outputID = uuid(99);
    project.cues[6].outputID = project.outputs.front().id;
    project.cues[7].outputID = uuid(98);
    // Group 50 covers 0 to 3, 52 covers 2 to 5 and 54 covers 3 to 4, so each pair of them
    // overlaps. The empty group 51 and the single-cue group 56 are valid and raise nothing.
    project.groups = {plainGroup(50, 0, 3), CueGroup::empty(uuid(51), QStringLiteral("leer")), plainGroup(52, 2, 5),
        plainGroup(53, 6, 5), plainGroup(54, 3, 4), plainGroup(55, 42, 5), plainGroup(56, 7, 7)};
    // An overlap is reported at the later group of the pair, once for each earlier group it meets.
    // That puts the reversed group 53 between the overlaps of 52 and those of 54. Reversed groups
    // and groups with missing bounds take no part in overlaps. Cues without an outputID raise no
    // issue.
    EXPECT_EQ(project.validationIssues(),
        (std::vector<ProjectIssue>{
            {ProjectIssue::GroupsOverlap{uuid(50), uuid(52)}},
            {ProjectIssue::GroupReversed{uuid(53)}},
            {ProjectIssue::GroupsOverlap{uuid(50), uuid(54)}},
            {ProjectIssue::GroupsOverlap{uuid(52), uuid(54)}},
            {ProjectIssue::GroupBoundsMissing{uuid(55)}},
            {ProjectIssue::OutputMissing{uuid(1)}},
            {ProjectIssue::OutputMissing{uuid(7)}},
        }));
    EXPECT_TRUE(withCues(3).validationIssues().empty());
}

TEST(ProjectTest, RemovingCuesMovesGroupBounds)
{
    Project project = withCues(6);
    project.groups = {plainGroup(50, 1, 3), plainGroup(51, 4, 5), CueGroup::empty(uuid(52), QStringLiteral("leer")),
        plainGroup(53, 5, 4), plainGroup(54, 0, 0)};
    project.groups[0].crossfade = 2.0;
    // Cues 2 and 3 remain. The ids come unsorted and 77 belongs to no cue, so neither order nor
    // unknown ids may matter.
    project.removeCues({uuid(1), uuid(4), uuid(5), uuid(0), uuid(77)});

    ASSERT_EQ(project.cues.size(), 2u);
    EXPECT_EQ(project.cues[0].id, uuid(2));
    EXPECT_EQ(project.cues[1].id, uuid(3));
    ASSERT_EQ(project.groups.size(), 5u);
    EXPECT_EQ(project.groups[0].firstCueID, uuid(2)); // moved on to the next remaining member
    EXPECT_EQ(project.groups[0].lastCueID, uuid(3));
    // Only the bounds are rewritten; other group settings have to survive the removal.
    EXPECT_EQ(project.groups[0].crossfade.value(), 2.0);
    EXPECT_TRUE(project.groups[1].isEmpty()); // all of its cues went
    EXPECT_EQ(project.groups[1].name, QStringLiteral("Gruppe"));
    EXPECT_TRUE(project.groups[2].isEmpty());
    // Both of its cues are gone, yet the bounds stay as they were: without a valid range there are
    // no members to move on to.
    EXPECT_EQ(project.groups[3], plainGroup(53, 5, 4)); // reversed groups are left alone
    EXPECT_TRUE(project.groups[4].isEmpty());
}

TEST(ProjectTest, RemovingMediaClearsFallbacksAndRemovesTheirCues)
{
    Project project = withCues(4);
    project.media = {Medium{uuid(80), Medium::Kind::image, QStringLiteral("a.png"), QStringLiteral("A")},
        Medium{uuid(81), Medium::Kind::video, QStringLiteral("b.mov"), QStringLiteral("B")},
        Medium{uuid(82), Medium::Kind::web, QStringLiteral("seite"), QStringLiteral("C"),
            WebPage{WebPage::Package{QStringLiteral("index.html")}, uuid(80)}}};
    // Cues 0 and 2 show medium 80 and go with it. Cue 3 uses it only in a layer and stays, so the
    // remaining cues are 1, 3 and 9.
    project.cues[0].mediumID = uuid(80);
    project.cues[1].mediumID = uuid(81);
    project.cues[2].mediumID = uuid(80);
    project.cues[3].layers.push_back(Layer::image(uuid(80)));
    project.groups = {plainGroup(50, 0, 2)};
    Cue fade = cueNumbered(9);
    // Targets cue 2, which is removed only indirectly through its medium, to show that such a
    // removal leaves a dangling target as well.
    fade.action = CueAction{FadeAction{uuid(2)}};
    project.cues.push_back(fade);

    project.removeMedia({uuid(80)});
    ASSERT_EQ(project.media.size(), 2u);
    EXPECT_EQ(project.media[0].id, uuid(81));
    // Web medium 82 has moved up to index 1. It outlives its fallback image, so the reference must
    // be cleared instead of pointing to a removed medium.
    EXPECT_EQ(project.media[1].web->fallbackImageID, std::nullopt);
    ASSERT_EQ(project.cues.size(), 3u);
    EXPECT_EQ(project.cues[0].id, uuid(1));
    // Image layers keep showing the removed id.
    EXPECT_EQ(std::get<Layer::Image>(project.cues[1].layers.front()->content).mediumID, uuid(80));
    // Both ends of the group 0 to 2 are gone, so the bounds close in from either side and meet at
    // cue 1.
    EXPECT_EQ(project.groups[0].firstCueID, uuid(1));
    EXPECT_EQ(project.groups[0].lastCueID, uuid(1));
    EXPECT_TRUE(project.hasMissingTarget(project.cues[2])); // the fade keeps its old target
}

TEST(ProjectTest, HighestAndNextCueNumber)
{
    const auto numbered = [](std::vector<QString> numbers) {
        Project project;
        int id = 0;
        for (const QString& number : numbers) {
            project.cues.push_back(cueNumbered(++id, number));
        }
        return project;
    };
    struct Case {
        const char* name;
        std::vector<QString> numbers;
        qint64 highest;
        QString next;
    };
    // Rounding goes down, not towards zero: -2.5 becomes -3, so the next number is -2. The 0 for
    // projects without a usable number is a fallback and not a lower limit, or negative numbers
    // could never be the highest. 9007199254740993 is 2^53 + 1, which a double cannot hold, so
    // whole numbers must not pass through one. At the top of the range the next number stays put,
    // since adding 1 would overflow.
    const Case cases[] = {
        {"no cues", {}, 0, QStringLiteral("1")},
        {"text and empty numbers are skipped", {u"3"_qs, u"10"_qs, u"2a"_qs, u""_qs}, 10, QStringLiteral("11")},
        {"blanks around a number do not count", {u" 5"_qs, u"5 "_qs, u"\t7"_qs, u"2"_qs}, 2, QStringLiteral("3")},
        {"fractions round down", {u"12.5"_qs}, 12, QStringLiteral("13")},
        {"negative numbers round down", {u"-3"_qs, u"-2.5"_qs}, -3, QStringLiteral("-2")},
        {"other spellings of a number", {u"1e2"_qs, u"+4"_qs, u".5"_qs}, 100, QStringLiteral("101")},
        {"only numbers that are not numbers", {u"Intro"_qs, u"+"_qs, u"+-3"_qs, u"--1"_qs, u"1,5"_qs}, 0,
            QStringLiteral("1")},
        {"not finite", {u"inf"_qs, u"nan"_qs, u"-infinity"_qs, u"1e400"_qs, u"4"_qs}, 4, QStringLiteral("5")},
        {"outside the 64-bit range", {u"1e19"_qs, u"-1e30"_qs, u"99999999999999999999"_qs, u"6"_qs}, 6,
            QStringLiteral("7")},
        {"large whole numbers exactly", {u"9007199254740993"_qs}, 9007199254740993LL,
            QStringLiteral("9007199254740994")},
        {"the top of the range stays there", {u"9223372036854775807"_qs}, std::numeric_limits<qint64>::max(),
            QStringLiteral("9223372036854775807")},
        {"the bottom of the range", {u"-9223372036854775808"_qs}, std::numeric_limits<qint64>::min(),
            QStringLiteral("-9223372036854775807")},
        {"non-ASCII digits are text", {u"\u0663"_qs}, 0, QStringLiteral("1")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Project project = numbered(c.numbers);
        EXPECT_EQ(project.highestCueNumber(), c.highest);
        EXPECT_EQ(project.nextCueNumber(), c.next);
    }
}

TEST(ProjectTest, ScheduledEntriesAreNamedByCueThenMedium)
{
    Project project = withCues(4);
    project.media.push_back(Medium{uuid(80), Medium::Kind::video, QStringLiteral("v.mov"), QStringLiteral("Trailer")});
    project.cues[0].schedule = CueSchedule(540);
    project.cues[0].name = QStringLiteral("Begrüßung");
    // This cue has a medium with a name as well, which shows that its own name comes first.
    project.cues[0].mediumID = uuid(80);
    project.cues[1].schedule = CueSchedule(600, {2});
    project.cues[1].mediumID = uuid(80);
    project.cues[3].schedule = CueSchedule(720);
    // The medium is unknown and the cue has no name, so the entry is listed with an empty name
    // rather than dropped. Cue 2 has no schedule and is left out.
    project.cues[3].mediumID = uuid(99);
    EXPECT_EQ(project.scheduledEntries(),
        (std::vector<ScheduledEntry>{{QStringLiteral("Begrüßung"), CueSchedule(540)},
            {QStringLiteral("Trailer"), CueSchedule(600, {2})}, {QString(), CueSchedule(720)}}));
}

TEST(ProjectTest, LookupsAndWebPageEdits)
{
    Project project = withCues(3);
    // Repeats the id of an existing cue with another number, so the lookup below can tell which of
    // the two it found.
    project.cues.push_back(cueNumbered(1, u"doppelt"_qs));
    project.media = {Medium{uuid(80), Medium::Kind::image, QStringLiteral("a.png"), QStringLiteral("A")},
        Medium{uuid(81), Medium::Kind::web, QStringLiteral("seite"), QStringLiteral("B"),
            WebPage{WebPage::Package{QStringLiteral("index.html")}}}};
    // Has to stop the test on failure, because the next line dereferences the result.
    ASSERT_NE(project.cue(uuid(1)), nullptr);
    EXPECT_EQ(project.cue(uuid(1))->number, QStringLiteral("1")); // the first with that id
    EXPECT_EQ(project.cue(uuid(9)), nullptr);
    EXPECT_EQ(project.medium(uuid(81))->displayName, QStringLiteral("B"));
    EXPECT_EQ(project.medium(uuid(0)), nullptr);
    // The result follows the order of the media list, not that of the request, and drops the
    // unknown id 99.
    EXPECT_EQ(project.orderedMediumIDs({uuid(81), uuid(99), uuid(80)}), (std::vector<QUuid>{uuid(80), uuid(81)}));

    // A zoom of 9 reads back as 4, so limits also hold for values set through the callback.
    project.editWebPage(uuid(81), [](WebPage& page) { page.zoom = 9.0; });
    EXPECT_EQ(project.media[1].web->zoom.value(), 4.0);
    const Project before = project;
    // An edit aimed at an image or at an unknown id must do nothing; in particular it must not
    // give the image a web page.
    project.editWebPage(uuid(80), [](WebPage& page) { page.zoom = 2.0; });
    project.editWebPage(uuid(99), [](WebPage& page) { page.zoom = 2.0; });
    EXPECT_EQ(project, before);
}

} // namespace
} // namespace vorlane
