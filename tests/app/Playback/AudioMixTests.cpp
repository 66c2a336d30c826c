#include "Playback/AudioMix.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <vector>

namespace vorlane {
namespace {

constexpr int rate = 48000;
constexpr qint64 piece = 256;

// A feed of one constant level on both channels, `frames` long, still decoding.
std::shared_ptr<VoiceFeed> feedOf(float level, qint64 frames)
{
    auto feed = std::make_shared<VoiceFeed>(rate);
    const std::vector<float> samples(size_t(frames * AudioRing::channels), level);
    feed->ring.write(samples.data(), frames);
    feed->state = VoiceFeed::State::decoding;
    return feed;
}

// The left channel of the next `frames` frames.
std::vector<float> renderLeft(AudioMix& mix, qint64 frames)
{
    std::vector<float> out(size_t(frames * AudioRing::channels));
    for (qint64 done = 0; done < frames; done += piece) {
        mix.render(out.data() + done * AudioRing::channels, piece);
    }
    std::vector<float> left(static_cast<size_t>(frames));
    for (qint64 n = 0; n < frames; ++n) {
        left[size_t(n)] = out[size_t(2 * n)];
    }
    return left;
}

std::optional<qint64> firstAbove(const std::vector<float>& left, float level)
{
    for (size_t n = 0; n < left.size(); ++n) {
        if (left[n] > level) {
            return qint64(n);
        }
    }
    return std::nullopt;
}

// Voices asked to start on one frame begin on one sample even when one of
// them is late: the others wait for it, but not for ever.
TEST(AudioMixTest, VoicesStartedTogetherWaitForALatePartner)
{
    struct Case {
        const char* name;
        qint64 partnerReadyAfter; // frames rendered before the partner's feed is ready; -1 never, -2 fails
        qint64 firstFrame; // where the ready voice (0.25) is first heard
        float levelThen; // what is heard there
    };
    const Case cases[] = {
        {"partner ready within the hold", 10 * piece, 10 * piece, 0.75f},
        {"partner never ready", -1, 4864, 0.25f}, // the first piece past the tenth of a second
        {"partner fails", -2, 0, 0.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AudioMix mix(rate);
        AudioMix::Voice* ready = mix.add(feedOf(0.25f, rate), {});
        auto partnerFeed = std::make_shared<VoiceFeed>(rate);
        if (c.partnerReadyAfter == -2) {
            partnerFeed->state = VoiceFeed::State::failed;
        }
        AudioMix::Voice* partner = mix.add(partnerFeed, {});
        mix.start(ready, 0);
        mix.start(partner, 0);
        std::vector<float> heard;
        if (c.partnerReadyAfter > 0) {
            heard = renderLeft(mix, c.partnerReadyAfter);
            const std::vector<float> samples(size_t(rate * AudioRing::channels), 0.5f);
            partnerFeed->ring.write(samples.data(), rate);
        }
        const std::vector<float> rest = renderLeft(mix, 8 * 1024);
        heard.insert(heard.end(), rest.begin(), rest.end());
        const auto first = firstAbove(heard, 0.1f);
        ASSERT_TRUE(first);
        EXPECT_EQ(*first, c.firstFrame);
        EXPECT_FLOAT_EQ(heard[size_t(*first)], c.levelThen);
        while (mix.takeEvent()) {
        }
    }
}

// A decoder sleeps on a full ring and waits for its end with long limits;
// a cancel or the end must still end those waits at once, or a stopped
// voice holds its threads and the mixer's owner waits for them.
TEST(VoiceFeedTest, ACancelOrAWakeEndsADecodersWaitBeforeItsLimit)
{
    using namespace std::chrono_literals;
    VoiceFeed cancelled(rate);
    auto sleeper = std::async(std::launch::async, [&cancelled] {
        return cancelled.sleepUntil([] { return false; }, 10s);
    });
    EXPECT_EQ(sleeper.wait_for(20ms), std::future_status::timeout) << "sleeps while nothing happens";
    cancelled.cancel();
    ASSERT_EQ(sleeper.wait_for(5s), std::future_status::ready);
    EXPECT_TRUE(sleeper.get());

    VoiceFeed ended(rate);
    bool isOver = false;
    auto waiter = std::async(std::launch::async, [&ended, &isOver] {
        return ended.sleepUntil([&isOver] { return isOver; }, 10s);
    });
    ended.wake([&isOver] { isOver = true; });
    ASSERT_EQ(waiter.wait_for(5s), std::future_status::ready);
    EXPECT_TRUE(waiter.get());
    EXPECT_FALSE(ended.isCancelled());
}

} // namespace
} // namespace vorlane
