#include "VideoScreenRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace vorlane {
namespace {

using bench::inFrame;
using bench::monotonicNs;

// A loop group playing pictures 100 … 149 of 640 × 360 videos into a real
// output window, every swap read back from the X server (as the video screen
// benchmark reads it): what the audience sees at the seams between passes.
struct SeamCase {
    const char* name;
    bool isTwoCues;
    double crossfade;
};

class VideoSeams : public ::testing::TestWithParam<SeamCase> {};

TEST_P(VideoSeams, EveryPassShowsItsWholeRangeWithoutAStandstill)
{
    const SeamCase& c = GetParam();
    constexpr int lastFrame = 149;
    const QString first = bench::screenVideo(360, 0);
    const QString second = c.isTwoCues ? bench::screenVideo(360, 1) : first;
    ASSERT_FALSE(first.isEmpty() || second.isEmpty()) << "the test videos could not be made";
    test::ShowBuilder show;
    ShowCue& a = bench::screenCue(show, QStringLiteral("A"), first, 6.0);
    a.followAction = FollowAction::followOnEnd;
    const QUuid cueID = a.id;
    if (c.isTwoCues) {
        bench::screenCue(show, QStringLiteral("B"), second, 6.0).followAction = FollowAction::followOnEnd;
    }
    show.group(QStringLiteral("G"), QStringLiteral("A"), c.isTwoCues ? QStringLiteral("B") : QStringLiteral("A"),
        CueGroup::Loop{}, c.crossfade);
    bench::ScreenRig rig(bench::pictureSize(360));
    if (const std::optional<QString> problem = rig.start(show.show())) {
        GTEST_SKIP() << problem->toStdString();
    }
    rig.warmUp(cueID);
    rig.prepare(cueID, true);
    rig.forget();

    const qint64 goNs = monotonicNs();
    rig.engine.start(cueID);
    // Four passes, so three seams.
    bench::runUntil([&] { return bench::passes(bench::newFrames(rig.collect(), goNs, monotonicNs())).size() >= 4; },
        20'000);
    bench::runFor(300);
    const qint64 endNs = monotonicNs();
    const std::vector<bench::ShownFrame> frames = bench::newFrames(rig.collect(), goNs, endNs);
    bench::traceFrames(c.name, frames, goNs);
    rig.engine.stopAll();
    const std::vector<bench::Pass> all = bench::passes(frames);
    ASSERT_GE(all.size(), 4u) << "passes on the screen";

    // The typical seam and pass meet the goals of a quiet machine; the worst
    // moment only the limits of a busy one, where other programs (a test run
    // beside, a 2-core machine) may take the processor for a while: no hold
    // over 250 ms, never more than 100 ms behind.
    const double refreshMs = rig.refreshMs();
    const double goalHoldMs = 40.0 + 2.0 * refreshMs;
    constexpr double limitHoldMs = 250.0;
    constexpr double limitBehindMs = 100.0;
    // Under a cross-fade a picture below a fifth of its strength cannot be
    // read: the first and last three of a range are not counted there.
    const int margin = c.crossfade > 0 ? 3 : 0;
    if (c.crossfade > 0) {
        // The group's first cue fades in over what showed before: the fade
        // starts at once, its picture can be read a few pictures later.
        const std::optional<qint64> fade = bench::fadeStartNs(rig.collect(), goNs, c.crossfade);
        ASSERT_TRUE(fade.has_value());
        EXPECT_LE(double(*fade - goNs) / 1e6, limitBehindMs) << "opened ahead, it starts at once";
        EXPECT_LE(frames.front().number, inFrame + margin) << "the first picture is the in point";
    } else {
        EXPECT_EQ(frames.front().number, inFrame) << "the first picture is the in point";
        EXPECT_LE(double(frames.front().ns - goNs) / 1e6, limitBehindMs) << "opened ahead, it shows at once";
    }
    std::vector<double> skipped;
    std::vector<double> holds;
    for (size_t n = 0; n < all.size(); ++n) {
        SCOPED_TRACE(n);
        const std::vector<bench::ShownFrame>& pass = all[n].frames;
        if (n + 1 < all.size()) {
            skipped.push_back(bench::unshownFrames(all[n], inFrame + margin, lastFrame - margin));
        }
        if (n > 0) {
            EXPECT_LE(pass.front().number, inFrame + margin) << "the pass begins at its in point";
        }
        EXPECT_LE(bench::behindMs(all[n]), limitBehindMs) << "the pass fell behind";
        for (size_t k = 1; k < pass.size(); ++k) {
            holds.push_back(double(pass[k].ns - pass[k - 1].ns) / 1e6);
        }
    }
    EXPECT_EQ(bench::medianOf(skipped), 0.0) << "pictures skipped in a typical pass";
    EXPECT_LE(*std::max_element(holds.begin(), holds.end()), limitHoldMs) << "a picture stood still";
    const std::vector<double> seams = bench::seamHoldsMs(frames, all, endNs, inFrame, margin);
    ASSERT_FALSE(seams.empty());
    EXPECT_LE(bench::medianOf(seams), goalHoldMs) << "the typical seam stood still";
    EXPECT_LE(*std::max_element(seams.begin(), seams.end()), limitHoldMs) << "a seam stood still";
    if (c.crossfade > 0) {
        // From the first picture at full strength on: the fade in at the
        // start is no change between two pictures.
        const std::optional<qint64> fullNs = bench::firstFullStrengthNs(rig.collect(), frames.front().ns);
        ASSERT_TRUE(fullNs.has_value());
        const std::optional<double> darkest = bench::darkestPercent(rig.collect(), *fullNs, endNs);
        ASSERT_TRUE(darkest.has_value());
        // The grey patches blend; a few percent for the rounding of 8 bits.
        EXPECT_GE(*darkest, 97.0) << "darker than both pictures";
    }
}

INSTANTIATE_TEST_SUITE_P(LoopGroups, VideoSeams,
    ::testing::Values(SeamCase{"OneCueLooping", false, 0.0}, SeamCase{"TwoCuesTakingTurns", true, 0.0},
        SeamCase{"TwoCuesCrossFading", true, 0.5}),
    [](const ::testing::TestParamInfo<SeamCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace vorlane
