/*
 * Checks what an output shows as a value: its transition name, the cue frame it may hold, and
 * equality between contents.
 */
#include "Model/OutputState.h"

#include <gtest/gtest.h>

namespace vorlane {
namespace {

CueFrame frameWithStep(qint64 step)
{
    CueFrame frame;
    // Random on purpose: the expected "cue-12" shows that the name depends on the step, not on the
    // cue.
    frame.cueID = QUuid::createUuid();
    frame.step = step;
    return frame;
}

TEST(OutputContentTest, TransitionIdNamesWhatIsShown)
{
    struct Case {
        OutputContent content;
        const char* expected;
    };
    // The last number is 2^53 + 1, which a double cannot hold, so it must be formatted as an
    // integer.
    const Case cases[] = {
        {OutputContent::blank(7), "blank-7"},
        {OutputContent::cue(frameWithStep(12)), "cue-12"},
        {OutputContent::idle(), "idle"},
        {OutputContent{}, "idle"},
        {OutputContent::blank(9'007'199'254'740'993), "blank-9007199254740993"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(c.content.transitionID(), QString::fromLatin1(c.expected));
    }
}

TEST(OutputContentTest, FrameOnlyOfCueContent)
{
    const CueFrame frame = frameWithStep(3);
    EXPECT_EQ(*OutputContent::cue(frame).frame(), frame);
    EXPECT_EQ(OutputContent::blank(3).frame(), nullptr);
    EXPECT_EQ(OutputContent::idle().frame(), nullptr);
}

TEST(OutputContentTest, SuccessiveBlanksDiffer)
{
    EXPECT_NE(OutputContent::blank(1), OutputContent::blank(2));
    // Equal numbers do not make a blank equal to a cue.
    EXPECT_NE(OutputContent::blank(4), OutputContent::cue(frameWithStep(4)));
    EXPECT_EQ(OutputState{}, (OutputState{OutputContent::idle(), false, false, 0.0}));
}

} // namespace
} // namespace vorlane
