/*
 * Runs small shows through ShowSimulation::run and checks the timeline it returns: bars for cues
 * on a lane, bands for the later passes of a group, and the times of each GO. ShowBuilder collects
 * the cues and groups, and most tests then make a DryRun, which runs the show in its constructor
 * and turns bars and bands into lines of text, so that a whole timeline is compared at once. Cues
 * and groups must therefore be added before the DryRun is made. Times count from the first GO at 0
 * and are compared exactly, without a tolerance.
 */
#include "Playback/ShowSimulation.h"

#include "support/QtPrinters.h"
#include "support/ShowBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <string>
#include <vector>

namespace vorlane {
namespace {

using test::ShowBuilder;
using test::testID;
using Lines = std::vector<std::string>;
using Times = std::vector<double>;

// Keeps a missing time apart from time zero: an empty optional gives "-", 0.0 gives "0". Whole
// numbers carry no fraction, so 5.0 reads "5".
std::string number(std::optional<double> seconds)
{
    if (!seconds) {
        return "-";
    }
    char buffer[32];
    // to_chars writes no terminating zero, so the string must end at the returned pointer. Without
    // a precision it writes the shortest text that reads back as the same double, at most 24
    // characters, which fits the buffer.
    return std::string(buffer, std::to_chars(std::begin(buffer), std::end(buffer), *seconds).ptr);
}

// A dry run with its bars and bands as texts: "A O1 0 1 5 5 holds" is cue A on
// output 1, started at 0, up at 1, ended at 5, its picture gone at 5, holding;
// "-" is an open or missing time. Bands read "G O1 5 15 x3 holds".
struct DryRun {
    // Cue names come from the builder, but group names must be passed in: a band is matched by
    // comparing testID of each given name with its group ID.
    explicit DryRun(const ShowBuilder& builder, const std::vector<QString>& groupNames = {})
        : timeline(ShowSimulation::run(builder.show()))
    {
        const auto laneName = [&](const TimelineLane& lane) -> std::string {
            if (lane.isAudio()) {
                return "sound";
            }
            // Outputs count from 1 here, as in builder.output(n), so the first one prints as O1.
            for (int n = 1; n <= static_cast<int>(builder.show().outputs.size()); ++n) {
                if (lane.outputID() == builder.output(n)) {
                    return "O" + std::to_string(n);
                }
            }
            return "unknown output";
        };
        for (const TimelineBar& bar : timeline.bars) {
            bars.push_back(builder.names().at(bar.cueID).toStdString() + ' ' + laneName(bar.lane) + ' '
                + number(bar.start) + ' ' + number(bar.appear) + ' ' + number(bar.end) + ' '
                + number(bar.visibleUntil) + (bar.holds ? " holds" : ""));
        }
        for (const TimelineLoop& loop : timeline.loops) {
            // Stays in the text when groupNames lacks the group, so the comparison fails with a
            // readable line.
            std::string name = "unknown group";
            for (const QString& groupName : groupNames) {
                if (testID(groupName) == loop.groupID) {
                    name = groupName.toStdString();
                }
            }
            // Null when the mode is not a repeat count, as with CueGroup::Loop, which then prints
            // as "loop"; a count of 3 prints as "x3".
            const auto* repeat = std::get_if<CueGroup::RepeatCount>(&loop.mode);
            loops.push_back(name + ' ' + laneName(loop.lane) + ' ' + number(loop.start) + ' ' + number(loop.end) + ' '
                + (repeat ? 'x' + std::to_string(repeat->count) : std::string("loop"))
                + (loop.isShuffled ? " shuffled" : "") + (loop.holds ? " holds" : ""));
        }
    }

    ShowTimeline timeline;
    Lines bars;
    Lines loops;
};

TEST(ShowSimulationTest, AnEmptyShowRecordsNothing)
{
    const ShowTimeline timeline = ShowSimulation::run(CueShow());
    EXPECT_EQ(timeline, ShowTimeline());
    EXPECT_EQ(timeline.lastEvent(), 0.0);
}

TEST(ShowSimulationTest, StillsFollowOneAnotherAndStayUpUntilReplaced)
{
    ShowBuilder show;
    show.image("A", 5.0).followAction = FollowAction::followOnEnd;
    show.image("B", 3.0);
    show.image("C", 4.0).wait = 1.0;

    const DryRun run(show);

    // B starts at A's end without a GO. C starts at 8 but comes up only after its wait, at 9, so
    // B's picture outlasts its own end by 1. C ends at 9 + 4 = 13 and nothing replaces it, which
    // leaves its last time open.
    EXPECT_EQ(run.bars, (Lines{"A O1 0 0 5 5", "B O1 5 5 8 9 holds", "C O1 8 9 13 - holds"}));
    EXPECT_EQ(run.timeline.goTimes, (Times{0.0, 8.0}));
    EXPECT_EQ(run.timeline.lastEvent(), 13.0);
}

TEST(ShowSimulationTest, ContinueWithNextStartsTheNextCueAfterThePostWait)
{
    ShowBuilder show(2);
    ShowCue& a = show.image("A", 5.0);
    a.followAction = FollowAction::continueWithNext;
    // Counts from A's start, not from its end: B starts at 2, comes up at 3 after its own wait and
    // ends at 3 + 5 = 8.
    a.postWait = 2.0;
    ShowCue& b = show.image("B", 5.0);
    b.outputID = show.output(2);
    b.wait = 1.0;
    show.image("C", 1.0);

    const DryRun run(show);

    // The post-wait keeps the show busy, so the next GO waits for B's end;
    // A's picture stays on its output until C replaces it.
    EXPECT_EQ(run.bars, (Lines{"A O1 0 0 5 8", "B O2 2 3 8 - holds", "C O1 8 8 9 - holds"}));
    EXPECT_EQ(run.timeline.goTimes, (Times{0.0, 8.0}));
}

TEST(ShowSimulationTest, ARepeatingGroupShowsItsFirstPassAsBarsAndTheRestAsABand)
{
    ShowBuilder show;
    show.image("A", 2.0);
    show.image("B", 3.0);
    show.image("C", 1.0);
    show.group("G", "A", "B", CueGroup::RepeatCount{3});

    const DryRun run(show, {QStringLiteral("G")});

    // One pass takes 2 + 3 = 5, so three passes end at 15. Only the first gives bars; the band
    // covers the other two, from 5 to 15. The hold is marked on the band and not on B, because the
    // show waits for GO after the last pass.
    EXPECT_EQ(run.bars, (Lines{"A O1 0 0 2 2", "B O1 2 2 5 5", "C O1 15 15 16 - holds"}));
    EXPECT_EQ(run.loops, (Lines{"G O1 5 15 x3 holds"}));
    EXPECT_EQ(run.timeline.goTimes, (Times{0.0, 15.0}));
}

TEST(ShowSimulationTest, AnEndlessLoopRestsFromItsSecondPassAndStaysOpen)
{
    ShowBuilder show(2);
    show.image("A", 2.0);
    show.image("B", 3.0);
    show.image("D", 1.0);
    // On its own output C does not replace the loop's picture, so the band on O1 stays open after
    // C has started.
    show.image("C", 1.0).outputID = show.output(2);
    show.group("G", "A", "D", CueGroup::Loop{}, 0.5, true);

    const DryRun run(show, {QStringLiteral("G")});

    // Shuffled groups play in list order in a dry run.
    EXPECT_EQ(run.bars, (Lines{"A O1 0 0 2 2", "B O1 2 2 5 5", "D O1 5 5 6 6", "C O2 6 6 7 - holds"}));
    EXPECT_EQ(run.loops, (Lines{"G O1 6 - loop shuffled"}));
    // The first pass takes 2 + 3 + 1 = 6. From there the endless loop no longer keeps the show
    // busy, so the next GO comes at 6.
    EXPECT_EQ(run.timeline.goTimes, (Times{0.0, 6.0}));
}

TEST(ShowSimulationTest, VideosEndAfterTheirKnownLengthAndOtherwiseRest)
{
    ShowBuilder show;
    show.video("K", 4.0).wait = 1.0;
    show.video("U", std::nullopt);
    show.image("S", 2.0);

    const DryRun run(show);

    // K blanks its output at its end; U never ends, so the show rests at once
    // and the next GO (at the same time) replaces it.
    EXPECT_EQ(run.bars, (Lines{"K O1 0 1 5 5 holds", "U O1 5 5 5 5 holds", "S O1 5 5 7 - holds"}));
    EXPECT_EQ(run.timeline.goTimes, (Times{0.0, 5.0, 5.0}));
}

TEST(ShowSimulationTest, AWebPageComesUpWhenItsLoadLimitRunsOut)
{
    ShowBuilder show;
    show.web("W", 5.0).wait = 2.0;

    const DryRun run(show);

    // The 5 seconds count from the page coming up at 14, not from the end of its wait at 2, so it
    // ends at 19.
    EXPECT_EQ(run.bars, (Lines{"W O1 0 14 19 - holds"}));
    EXPECT_EQ(run.timeline.goTimes, (Times{0.0}));
}

TEST(ShowSimulationTest, SoundsEndWithTheirLengthOrWhenAFadeStopsThem)
{
    ShowBuilder show;
    show.image("A", 5.0).followAction = FollowAction::continueWithNext;
    show.sound("S", 8.0);
    ShowCue& faded = show.sound("F", 10.0);
    faded.followAction = FollowAction::continueWithNext;
    faded.postWait = 4.0;
    // Starts at 8 + 4 = 12, after F's post-wait, and takes 3 seconds. F therefore ends at 15
    // instead of at its full length, 18, and the next GO waits until then.
    show.control("fade F", CueAction{FadeAction{testID(QStringLiteral("F")), 0.0, std::nullopt, 3.0, true}});
    show.sound("U", std::nullopt);

    const DryRun run(show);

    // A sound's bar leaves at its end; the control cue has no bar; a sound of
    // unknown length never ends by itself and lets the run finish. (A and S
    // are first seen together, in no defined order.)
    Lines bars = run.bars;
    // Sorting just the first two puts A before S and leaves the order of F and U under test.
    std::sort(bars.begin(), bars.begin() + 2);
    EXPECT_EQ(bars, (Lines{"A O1 0 0 5 -", "S sound 0 0 8 8 holds", "F sound 8 8 15 15", "U sound 15 15 - - holds"}));
    EXPECT_EQ(run.timeline.goTimes, (Times{0.0, 8.0, 15.0}));
}

TEST(ShowSimulationTest, CuesWithoutALaneGetNoBar)
{
    ShowBuilder show(0);
    show.image("A", 5.0);
    show.missing("M");
    show.control("X");
    show.sound("S", 2.0);

    const DryRun run(show);

    // With no outputs A has no lane, yet it still takes its 5 seconds, so S cannot start before 5.
    // M and X take no time: their GOs and the one for S all fall at 5.
    EXPECT_EQ(run.bars, (Lines{"S sound 5 5 7 7 holds"}));
    EXPECT_EQ(run.timeline.goTimes, (Times{0.0, 5.0, 5.0, 5.0}));
}

TEST(ShowSimulationTest, AStepThatEndsBeforeComingUpLeavesAtItsEnd)
{
    ShowBuilder show;
    ShowCue& a = show.image("A", 5.0);
    a.wait = 3.0;
    a.followAction = FollowAction::continueWithNext;
    a.postWait = 1.0;
    show.control("stop A", CueAction{StopAction{StopAction::Cue{testID(QStringLiteral("A"))}, 0.0}});

    const DryRun run(show);

    // The stop runs at 1, after A's post-wait and before its wait ends at 3. A never comes up, so
    // its appear time stays missing, and its last time equals its end.
    EXPECT_EQ(run.bars, (Lines{"A O1 0 - 1 1"}));
}

TEST(ShowSimulationTest, ABarHoldsWhenItsCueWaitsForTheNextGo)
{
    // Inside a group A leads on to B by itself, so only the last cue can hold. With one pass that
    // is B; with two, B's bar shows the first pass, which leads into the second, so it does not
    // hold either.
    const struct {
        const char* name;
        FollowAction followAction;
        std::optional<CueGroup::Mode> group; // of A and B
        bool aHolds;
        bool bHolds;
    } cases[] = {
        {"outside groups", FollowAction::hold, std::nullopt, true, true},
        {"following on", FollowAction::followOnEnd, std::nullopt, false, false},
        {"continuing", FollowAction::continueWithNext, std::nullopt, false, false},
        {"one pass", FollowAction::hold, CueGroup::RepeatCount{1}, false, true},
        {"two passes", FollowAction::hold, CueGroup::RepeatCount{2}, false, false},
        {"one pass, following on", FollowAction::followOnEnd, CueGroup::RepeatCount{1}, false, false},
        {"endless", FollowAction::hold, CueGroup::Loop{}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ShowBuilder show(2);
        show.image("A", 1.0).followAction = c.followAction;
        ShowCue& b = show.image("B", 1.0);
        b.followAction = c.followAction;
        b.outputID = show.output(2); // so that a B started with A does not replace it
        if (c.group) {
            show.group("G", "A", "B", *c.group);
        }
        const ShowTimeline timeline = ShowSimulation::run(show.show());
        // Guards the indexing below. When A continues with B both start at 0 and may come in
        // either order, which does no harm as both expected values are false.
        ASSERT_GE(timeline.bars.size(), 2U);
        EXPECT_EQ(timeline.bars[0].holds, c.aHolds);
        EXPECT_EQ(timeline.bars[1].holds, c.bHolds);
    }
}

TEST(ShowSimulationTest, AShowThatNeverSettlesIsCutOffAtTheStepLimit)
{
    // Every iteration after the first GO fires one end that starts the next cue.
    ShowBuilder chain;
    // Builds one cue more than the limit lets start, so a bar count equal to the limit proves the
    // cut. With a limit of 3, cues 0 to 3 would exist, 0 to 2 would start at those times, and cue
    // 2 would be left without an end.
    for (int i = 0; i <= ShowSimulation::stepLimit; ++i) {
        chain.image(QString::number(i), 1.0).followAction = FollowAction::followOnEnd;
    }
    const ShowTimeline cut = ShowSimulation::run(chain.show());
    ASSERT_EQ(cut.bars.size(), static_cast<size_t>(ShowSimulation::stepLimit));
    EXPECT_EQ(cut.bars.back().start, ShowSimulation::stepLimit - 1.0);
    EXPECT_EQ(cut.bars.back().end, std::nullopt);
    EXPECT_EQ(cut.goTimes, (Times{0.0}));

    ShowBuilder group;
    group.image("A", 1.0);
    // A group of one cue whose passes take 1 second each. The band opens at 1, after the first
    // pass, and its end stays open because the run is cut off long before the count is used up.
    group.group("G", "A", "A", CueGroup::RepeatCount{1'000'000'000});
    const DryRun endless(group, {QStringLiteral("G")});
    EXPECT_EQ(endless.loops, (Lines{"G O1 1 - x1000000000 holds"}));
}

} // namespace
} // namespace vorlane
