/*
 * Drives a cue engine on a manual clock and checks what the stage makes of it: a list of contents,
 * oldest first, with the newest one current. A test starts cues or edits the show, calls settle()
 * so that the stage reads the engine, and advances the clock to let fades end. Before settle() the
 * stage still shows its former state. No view is attached, so moving the clock is enough to finish
 * a fade.
 */
#include "Features/Output/OutputStage.h"

#include "Features/Output/StageContent.h"
#include "Playback/CueEngine.h"
#include "Rendering/FrameContent.h"
#include "app/RenderTestSupport.h"
#include "support/ManualScheduler.h"
#include "support/RecordingAudioOutput.h"
#include "support/ShowBuilder.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <string>

namespace vorlane {
namespace {

using test::testID;

// Holds a show of three stills of 5 s each, where only A blends in, over 2 s; starting B or C
// therefore cuts hard.
class OutputStageTest : public ::testing::Test {
protected:
    OutputStageTest()
    {
        builder.image(QStringLiteral("A"), 5.0).blendIn = 2.0;
        builder.image(QStringLiteral("B"), 5.0);
        builder.image(QStringLiteral("C"), 5.0);
        engine.load(builder.show(), std::nullopt);
    }

    // The stage reads the engine in the next turn of the event loop.
    static void settle() { QCoreApplication::processEvents(); }

    std::vector<QString> contentIDs() const
    {
        std::vector<QString> ids;
        for (const StageContent* content : stage.contents()->items()) {
            ids.push_back(content->contentID());
        }
        return ids;
    }

    // The order of these members matters: the engine and then the stage are built from the ones
    // above them, and the stage is destroyed first. The stage also exists before the constructor's
    // body loads the show.
    test::ManualScheduler time;
    test::RecordingAudioOutput audio;
    test::ShowBuilder builder;
    CueEngine engine{time, time, audio, GroupOrder::Shuffle()};
    test::TestRenderServices render;
    OutputStage stage{engine, builder.output(1), nullptr, render.services, time, nullptr};
};

TEST_F(OutputStageTest, StartsWithTheIdlePicture)
{
    ASSERT_EQ(contentIDs(), std::vector<QString>{QStringLiteral("idle")});
    EXPECT_EQ(stage.current()->kind(), StageContent::Kind::Idle);
    EXPECT_EQ(stage.current()->fadeSeconds(), 0.0);
}

TEST_F(OutputStageTest, ReadsTheEngineOnceInTheNextTurn)
{
    engine.start(testID(QStringLiteral("B")));
    engine.start(testID(QStringLiteral("C")));
    EXPECT_EQ(stage.current()->contentID(), QStringLiteral("idle"));
    settle();
    // B was replaced before the stage looked: only C comes.
    ASSERT_EQ(stage.contents()->items().size(), 1u);
    EXPECT_EQ(stage.current()->kind(), StageContent::Kind::Cue);
    EXPECT_EQ(stage.current()->frame()->frame().cueID, testID(QStringLiteral("C")));
}

TEST_F(OutputStageTest, CrossFadesEveryNewStartEvenOfTheSameCue)
{
    engine.start(testID(QStringLiteral("A")));
    settle();
    const QString first = stage.current()->contentID();
    // The idle picture fades out on its own time and then leaves.
    EXPECT_EQ(contentIDs(), (std::vector<QString>{QStringLiteral("idle"), first}));
    // Past A's blend-in of 2 s but short of its 5 s, so A is still on when it is started again.
    time.advance(2.1);
    ASSERT_EQ(contentIDs(), std::vector<QString>{first});
    engine.start(testID(QStringLiteral("A")));
    settle();
    const QString second = stage.current()->contentID();
    // The ID belongs to the start, not to the cue, which lets two runs of the same cue stand side
    // by side in the list.
    EXPECT_NE(first, second);
    EXPECT_TRUE(first.startsWith(QStringLiteral("cue-")));
    ASSERT_EQ(contentIDs(), (std::vector<QString>{first, second}));
    const StageContent* leaving = stage.contents()->items().front();
    EXPECT_FALSE(leaving->isCurrent());
    EXPECT_EQ(leaving->fadeSeconds(), 2.0); // the blend-in of the new start
    EXPECT_EQ(stage.current()->fadeSeconds(), 2.0);

    time.advance(1.9);
    EXPECT_EQ(stage.contents()->items().size(), 2u);
    time.advance(0.2);
    EXPECT_EQ(contentIDs(), std::vector<QString>{second});
}

// The view takes up a change after the engine made it (a turn later, or
// later still on a busy machine): the fade-in begins as far into its 2 s as
// the picture is late, so that it keeps the show's time; at most all of it.
struct LateView {
    const char* name;
    double lateBy;
    // The smaller of lateBy and A's 2 s blend-in: 0.3 gives 0.3, 3.0 gives 2.0.
    double headStart;
};

class OutputStageLateTest : public OutputStageTest, public ::testing::WithParamInterface<LateView> {};

TEST_P(OutputStageLateTest, ALatePictureTakesUpItsFadeWhereTheShowsTimeHasIt)
{
    engine.start(testID(QStringLiteral("A")));
    // Moving the clock between the start and settle() is what makes the stage late. Even 3 s stays
    // within A's 5 s, so the cue has not run out when the stage looks.
    time.advance(GetParam().lateBy);
    settle();
    ASSERT_EQ(stage.current()->frame()->frame().cueID, testID(QStringLiteral("A")));
    EXPECT_DOUBLE_EQ(stage.current()->fadeSeconds(), 2.0);
    EXPECT_NEAR(stage.current()->fadeHeadStart(), GetParam().headStart, 1e-6);
}

// GoogleTest takes only letters, digits and underscores in these names, as they become part of the
// test's name.
INSTANTIATE_TEST_SUITE_P(Lateness, OutputStageLateTest,
    ::testing::Values(LateView{"onTime", 0.0, 0.0}, LateView{"aLittleLate", 0.3, 0.3},
        LateView{"laterThanItsFade", 3.0, 2.0}),
    [](const ::testing::TestParamInfo<LateView>& info) { return std::string(info.param.name); });

TEST_F(OutputStageTest, SwitchesAtOnceWithoutATransition)
{
    engine.start(testID(QStringLiteral("B")));
    settle();
    engine.start(testID(QStringLiteral("C")));
    settle();
    ASSERT_EQ(stage.contents()->items().size(), 1u);
    EXPECT_EQ(stage.current()->frame()->frame().cueID, testID(QStringLiteral("C")));
}

TEST_F(OutputStageTest, BlackCoversWithoutTouchingTheContent)
{
    engine.start(testID(QStringLiteral("B")));
    settle();
    StageContent* shown = stage.current();
    QSignalSpy black(&stage, &OutputStage::isBlackChanged);
    engine.toggleBlack();
    // Each toggle is settled by itself, as two in one turn would cancel out before the stage
    // looked.
    settle();
    EXPECT_TRUE(stage.isBlack());
    engine.toggleBlack();
    settle();
    EXPECT_FALSE(stage.isBlack());
    EXPECT_EQ(black.size(), 2);
    EXPECT_EQ(stage.current(), shown); // uncovered as it is, no new fade
    EXPECT_EQ(stage.contents()->items().size(), 1u);
}

TEST_F(OutputStageTest, ALiveChangeOfTheSameStartUpdatesTheFrameInPlace)
{
    engine.start(testID(QStringLiteral("B")));
    settle();
    // The pointer is kept to tell an update in place from a new frame object, on which the spy
    // below would hear nothing.
    FrameContent* frame = stage.current()->frame();
    QSignalSpy layers(frame, &FrameContent::layersChanged);
    CueShow edited = builder.show();
    // Index 1 is B, the cue on air. It has no layers so far, so exactly one is expected after the
    // update.
    std::get<ShowCue::Media>(edited.cues[1].content).layers.push_back(
        RenderLayer{Layer::text(QStringLiteral("Neu")), std::nullopt, {}});
    engine.update(edited);
    settle();
    EXPECT_EQ(stage.current()->frame(), frame);
    EXPECT_EQ(layers.size(), 1);
    EXPECT_EQ(frame->layers().size(), 1);
}

TEST_F(OutputStageTest, RetainsAndDecodesTheStillThatComesNext)
{
    EXPECT_TRUE(stage.upcomingImage().isEmpty()); // nothing shown, nothing follows
    engine.start(testID(QStringLiteral("B")));
    settle();
    const QUrl next = std::get<ShowCue::Media>(builder.show().cues[2].content).item->url;
    EXPECT_EQ(stage.upcomingImage(), next);
    // Decoding may or may not have finished by now, so either state counts as proof that the image
    // was requested.
    EXPECT_TRUE(render.images.isLoading(next) || render.images.contains(next));
    // C is the last cue: nothing comes after it.
    engine.start(testID(QStringLiteral("C")));
    settle();
    EXPECT_TRUE(stage.upcomingImage().isEmpty());
}

} // namespace
} // namespace vorlane
