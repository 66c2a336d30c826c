/*
 * Checks which VideoSource a PlayerLayerView uses: the shared one that VideoPlayback keeps for an
 * output and its content, or one of its own made from a url. The fixture starts a show with one
 * video and derives the shared key from the engine's state. The number of users of that key tells
 * whether a view has taken the shared source and let it go again.
 */
#include "Rendering/PlayerLayerView.h"

#include "Foundation/Uuid.h"
#include "Playback/CueEngine.h"
#include "Playback/VideoPlayback.h"
#include "Rendering/VideoSource.h"
#include "app/RenderTestSupport.h"
#include "support/ManualScheduler.h"
#include "support/RecordingAudioOutput.h"
#include "support/ShowBuilder.h"

#include <QVideoSink>

#include <gtest/gtest.h>

namespace vorlane {
namespace {

// The link between a video output's sink and its source, without QML.
class PlayerLayerViewTest : public ::testing::Test {
protected:
    // The order matters: the url goes into the show before the engine loads it, the cue is started
    // before videos.sync() picks up what is shown, and the key is read last because its content ID
    // comes from the running output.
    void SetUp() override
    {
        render.services.setVideos(&videos);
        std::get<ShowCue::Media>(builder.video(QStringLiteral("V"), 10.0).content).item.edit().url =
            QUrl::fromLocalFile(QStringLiteral("/nirgends/video.mkv"));
        engine.load(builder.show(), std::nullopt);
        engine.start(test::testID(QStringLiteral("V")));
        videos.sync();
        const OutputState state = engine.state(builder.output(1));
        key = SharedVideoKey{builder.output(1), state.content.transitionID()};
    }

    // Declared in order of need: the engine takes time and audio, and videos takes the engine.
    // Destruction runs the other way round, so nothing outlives what it refers to.
    test::ManualScheduler time;
    test::RecordingAudioOutput audio;
    test::ShowBuilder builder;
    CueEngine engine{time, time, audio, GroupOrder::Shuffle()};
    VideoPlayback videos{engine};
    test::TestRenderServices render;
    SharedVideoKey key;
    QVideoSink sink;
};

TEST_F(PlayerLayerViewTest, WithAKeyItHoldsTheServicesSourceUntilItGoes)
{
    VideoSource* played = videos.source(key);
    ASSERT_NE(played, nullptr);
    {
        // The inner block ends the view's life before the user count is checked again.
        PlayerLayerView view;
        view.setVideoSink(&sink);
        view.setServices(&render.services);
        // With the url alone the view would play a source of its own; once output and content are
        // set, the shared one wins.
        view.setUrl(QUrl::fromLocalFile(QStringLiteral("/nirgends/video.mkv")));
        view.setOutputID(uuidText(key.outputID));
        view.setContentID(key.contentID);
        EXPECT_EQ(view.source(), played);
        EXPECT_EQ(view.sharedKey(), key);
        EXPECT_EQ(videos.users(key), 1);
        // Mute and pause are the service's business for a shown content.
        view.setPaused(true);
        EXPECT_FALSE(played->isPaused());
    }
    EXPECT_EQ(videos.users(key), 0);
    // Letting go drops the user count to 0, but not the source.
    EXPECT_EQ(videos.source(key), played); // the engine still shows it
}

TEST_F(PlayerLayerViewTest, AKeyTheEngineDoesNotShowGivesNoPictureUntilItComes)
{
    PlayerLayerView view;
    view.setServices(&render.services);
    view.setOutputID(uuidText(key.outputID));
    // The output is right, but it does not show this content, so there is nothing to share.
    // Setting the matching content ID below is enough to get the source.
    view.setContentID(QStringLiteral("cue-999"));
    EXPECT_FALSE(view.hasSource());
    view.setContentID(key.contentID);
    EXPECT_TRUE(view.hasSource());
}

TEST_F(PlayerLayerViewTest, WithoutAKeyItLoopsASourceOfItsOwn)
{
    // Held by pointer so that the test can destroy the view and still check the user count
    // afterwards.
    auto view = std::make_unique<PlayerLayerView>();
    view->setServices(&render.services);
    // Set before there is a source; the source made for the url must take it over.
    view->setMuted(true);
    view->setUrl(QUrl::fromLocalFile(QStringLiteral("/nirgends/leinwand.mkv")));
    ASSERT_TRUE(view->hasSource());
    // Neither output nor content is set yet, so the view has no key and falls back on its url.
    EXPECT_FALSE(view->sharedKey());
    EXPECT_NE(view->source(), videos.source(key));
    EXPECT_TRUE(view->source()->isMuted());
    EXPECT_TRUE(view->source()->isStarted());
    // Given a key later, it gives up its own source for the shared one.
    view->setOutputID(uuidText(key.outputID));
    view->setContentID(key.contentID);
    EXPECT_EQ(view->source(), videos.source(key));
    view.reset();
    EXPECT_EQ(videos.users(key), 0);
}

} // namespace
} // namespace vorlane
