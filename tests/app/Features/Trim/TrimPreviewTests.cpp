/*
 * Checks what TrimPreview plays, when it reports playing and when it falls idle again. The fixture
 * writes a ten-second coded tone, and each test starts the preview, waits for the decoder and then
 * pulls audio out of the mixer with render. Playback advances with the rendered audio, not with
 * the clock, so the samples can be decoded back into file times and gains. Rendering before
 * waitLoaded would yield silence of unknown length at the front.
 */
#include "Features/Trim/TrimPreview.h"

#include "Playback/AudioCuePlayer.h"
#include "app/Playback/AudioTestSupport.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace vorlane::test {
namespace {

// The preview on an offline mixer, playing a position-coded tone: every
// sample heard tells its file time and its gain.
class TrimPreviewTest : public ::testing::Test {
protected:
    TrimPreviewTest() { EXPECT_TRUE(writeCodedTone(tone, 10.0)); }

    // Without an out point both endTime and playLength stay empty; range(2.0, 4.0) sets a
    // playLength of 2.
    static PlaybackSettings range(double in, std::optional<double> out, AudioLevel level = {})
    {
        PlaybackSettings playback;
        playback.audio = level;
        playback.startTime = in;
        playback.endTime = out;
        playback.playLength = out ? std::optional<double>(*out - in) : std::nullopt;
        return playback;
    }

    // Call it after each play, since a second play has to load again. An ASSERT here leaves only
    // this helper, not the calling test.
    void waitLoaded()
    {
        ASSERT_NE(preview.player(), nullptr);
        ASSERT_TRUE(waitFor([this] { return preview.player()->isLoaded(); })) << "the decoder never got ready";
    }

    std::vector<float> render(double seconds) { return test::renderInSteps(mixer, seconds); }

    // The order of these members matters: tone is built from folder, and preview holds a pointer
    // to mixer, so it must be destroyed before it.
    QTemporaryDir folder;
    const QString tone = folder.filePath(QStringLiteral("ton.wav"));
    AudioMixer mixer{offlineMixer()};
    TrimPreview preview{&mixer};
};

TEST_F(TrimPreviewTest, PlaysOnlyTheTrimmedRangeWithVolumeAndFadesThenStopsByItself)
{
    QSignalSpy changes(&preview, &TrimPreview::isPlayingChanged);
    preview.play(QUrl::fromLocalFile(tone), range(2.0, 4.0, AudioLevel{0.5, 0.5, 0.5, false}));
    EXPECT_TRUE(preview.isPlaying());
    waitLoaded();
    const std::vector<float> heard = render(3.0);

    const auto first = firstSounding(heard);
    const auto last = lastSounding(heard);
    ASSERT_TRUE(first && last);
    EXPECT_NEAR(fileTimeAt(heard, *first), 2.0, 0.001);
    EXPECT_NEAR(fileTimeAt(heard, *last), 4.0, 0.001);
    // Offsets count frames from the first sounding one. Both fades last 0.5 s, so 0.25 s lies half
    // way up to the volume of 0.5, giving 0.25. The fade-out runs from 1.5 s to 2 s and is half
    // way down at 7/4 s.
    EXPECT_NEAR(gainAt(heard, *first + audioRate / 4), 0.25, 0.01) << "half way through the fade-in";
    EXPECT_NEAR(gainAt(heard, *first + audioRate), 0.5, 0.01) << "the cue's volume";
    EXPECT_NEAR(gainAt(heard, *first + audioRate * 7 / 4), 0.25, 0.01) << "half way through the fade-out";

    EXPECT_FALSE(preview.isPlaying()) << "back to idle at the out point";
    EXPECT_EQ(preview.player(), nullptr);
    ASSERT_EQ(changes.count(), 2);
    EXPECT_TRUE(changes.at(0).at(0).toBool());
    EXPECT_FALSE(changes.at(1).at(0).toBool());
}

TEST_F(TrimPreviewTest, ThePositionIsTheInPointUntilTheSoundBeginsThenFollowsIt)
{
    EXPECT_FALSE(preview.position());
    preview.play(QUrl::fromLocalFile(tone), range(3.0, std::nullopt));
    EXPECT_EQ(preview.position(), std::optional<double>(3.0));
    waitLoaded();
    render(0.5);
    ASSERT_TRUE(preview.position());
    EXPECT_NEAR(*preview.position(), 3.5, 0.011);
    preview.stop();
    EXPECT_FALSE(preview.position());
}

TEST_F(TrimPreviewTest, ASecondPlayReplacesTheFirstWithoutAnotherChange)
{
    QSignalSpy changes(&preview, &TrimPreview::isPlayingChanged);
    preview.play(QUrl::fromLocalFile(tone), range(0.0, std::nullopt));
    waitLoaded();
    render(0.2);
    preview.play(QUrl::fromLocalFile(tone), range(6.0, std::nullopt));
    EXPECT_TRUE(preview.isPlaying());
    // Still only the change from the first play: replacing a running sound must not signal a stop
    // and a new start.
    EXPECT_EQ(changes.count(), 1);
    waitLoaded();
    const std::vector<float> heard = render(0.3);
    const auto first = firstSounding(heard);
    ASSERT_TRUE(first);
    EXPECT_NEAR(fileTimeAt(heard, *first), 6.0, 0.001) << "the first sound stopped without a fade";
    // The samples are interleaved in pairs, so size / 2 - 1 is the last frame, 0.3 s after the new
    // in point.
    EXPECT_NEAR(fileTimeAt(heard, qint64(heard.size() / 2) - 1), 6.3, 0.011);
}

TEST_F(TrimPreviewTest, StopHaltsAtOnce)
{
    preview.play(QUrl::fromLocalFile(tone), range(0.0, std::nullopt));
    waitLoaded();
    render(0.2);
    preview.stop();
    EXPECT_FALSE(preview.isPlaying());
    const std::vector<float> after = render(0.2);
    EXPECT_FALSE(firstSounding(after));
}

TEST_F(TrimPreviewTest, AFileThatCannotBePlayedEndsThePreviewQuietly)
{
    preview.play(QUrl::fromLocalFile(folder.filePath(QStringLiteral("fehlt.wav"))), range(0.0, 2.0));
    EXPECT_TRUE(preview.isPlaying());
    // The failure shows up only after play has returned, so each poll also renders a little to
    // keep the mixer moving.
    EXPECT_TRUE(waitFor([this] {
        render(0.01);
        return !preview.isPlaying();
    }));
}

TEST(TrimPreviewWithoutMixerTest, PlaysNothing)
{
    TrimPreview preview(nullptr);
    QSignalSpy changes(&preview, &TrimPreview::isPlayingChanged);
    preview.play(QUrl::fromLocalFile(QStringLiteral("/tmp/ton.wav")), PlaybackSettings{});
    EXPECT_FALSE(preview.isPlaying());
    EXPECT_EQ(changes.count(), 0);
}

} // namespace
} // namespace vorlane::test
