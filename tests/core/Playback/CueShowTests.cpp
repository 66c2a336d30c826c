/*
 * Checks the plain data side of a compiled show: the kind predicates of ShowCue, which follow from
 * its content and medium kind, and the lookups of CueShow, which search cues, groups and outputs.
 * Shows are built by hand from small numbered ids, so an unknown id is simply a number not used in
 * the show. An unknown cue or group gives nothing, while an unknown output still gives a usable
 * segment.
 */
#include "Playback/CueShow.h"

#include <gtest/gtest.h>

namespace vorlane {
namespace {

// Puts the number in the first field only, so equal numbers give equal ids and different numbers
// different ones.
QUuid id(int n)
{
    return QUuid(static_cast<uint>(n), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
}

ShowCue mediaCue(int n, Medium::Kind kind)
{
    ShowCue cue;
    cue.id = id(n);
    Medium medium;
    // Offset by 100 to keep a medium's id apart from its cue's.
    medium.id = id(100 + n);
    medium.kind = kind;
    cue.content = ShowCue::Media{PlayableMedium{medium, QUrl::fromLocalFile(QStringLiteral("/m/x"))}, {}};
    return cue;
}

ShowCue otherCue(int n, ShowCue::Content content)
{
    ShowCue cue;
    cue.id = id(n);
    cue.content = content;
    return cue;
}

TEST(CueShowTest, CueKinds)
{
    struct Case {
        const char* name;
        ShowCue cue;
        bool hasItem, isVisual, isAudio, isVideo, waitsForMedia;
    };
    const Case cases[] = {
        {"image", mediaCue(1, Medium::Kind::image), true, true, false, false, false},
        {"video", mediaCue(2, Medium::Kind::video), true, true, false, true, false},
        {"sound", mediaCue(3, Medium::Kind::audio), true, false, true, false, false},
        {"web page", mediaCue(4, Medium::Kind::web), true, true, false, false, true},
        {"missing medium", otherCue(5, ShowCue::Missing{}), false, false, false, false, false},
        {"control", otherCue(6, ShowCue::Control{}), false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.cue.item() != nullptr, c.hasItem);
        EXPECT_EQ(c.cue.isVisual(), c.isVisual);
        EXPECT_EQ(c.cue.isAudio(), c.isAudio);
        EXPECT_EQ(c.cue.isVideo(), c.isVideo);
        EXPECT_EQ(c.cue.waitsForMedia(), c.waitsForMedia);
    }
}

TEST(CueShowTest, LookupsFindTheFirstMatch)
{
    CueShow show;
    show.cues = {otherCue(1, ShowCue::Control{}), otherCue(2, ShowCue::Control{}), otherCue(1, ShowCue::Missing{}),
        otherCue(3, ShowCue::Control{})};
    // Ranges are cue indexes with both ends included: index 2 lies in both groups, index 3 in the
    // second only.
    show.groups = {ShowGroup{id(10), {1, 2}}, ShowGroup{id(11), {2, 3}, CueGroup::RepeatCount{2}}};

    // Id 1 stands at index 0 and again at 2; the lower one counts.
    EXPECT_EQ(show.index(id(1)), 0);
    EXPECT_EQ(show.index(id(3)), 3);
    EXPECT_EQ(show.index(id(9)), std::nullopt);

    EXPECT_EQ(show.group(0), nullptr);
    EXPECT_EQ(show.group(1)->id, id(10));
    EXPECT_EQ(show.group(2)->id, id(10)) << "overlapping groups: the first in project order";
    EXPECT_EQ(show.group(3)->id, id(11));
    EXPECT_EQ(show.group(4), nullptr);
    EXPECT_EQ(show.group(-1), nullptr);
}

TEST(CueShowTest, UnknownOutputGivesOneDefaultSegmentWithItsId)
{
    const CueShow show; // no outputs at all
    const OutputSegment expected{id(7), QString(), OutputSegment::fullRegion, {}, std::nullopt};
    EXPECT_EQ(show.primarySegment(id(7)), expected);
    EXPECT_EQ(show.segments(id(7)), std::vector<OutputSegment>{expected});
}

TEST(CueShowTest, KnownOutputGivesItsOwnSegments)
{
    OutputSurface wall;
    wall.kind = SurfaceKind::videoWall;
    wall.segments = {OutputSegment{id(21), QStringLiteral("links"), {0.0, 0.0, 0.5, 1.0}},
        OutputSegment{id(22), QStringLiteral("rechts"), {0.5, 0.0, 0.5, 1.0}}};
    const OutputDefinition output(id(20), QStringLiteral("Wand"), wall);
    CueShow show;
    show.outputs = {output};
    show.primaryOutputID = output.id;

    EXPECT_EQ(show.primarySegment(id(20)).id, id(21));
    EXPECT_EQ(show.segments(id(20)), output.displaySegments());
    // An unknown id falls back to the default segment even when outputs exist; it does not take
    // the primary output's.
    EXPECT_EQ(show.primarySegment(id(99)).id, id(99));
}

} // namespace
} // namespace vorlane
