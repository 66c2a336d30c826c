// A video's sound against a sound device whose clock drifts from the
// picture's (the host clock) by ±100 ppm, for one hour of playing, rendered
// offline in a few seconds. The video pipeline's sound sink is simulated: it
// hands 10 ms stretches to the mixer 250 ms ahead of their moment on the host
// clock, each stamped with its running time, as the real one does. Each
// sample carries its own frame number, so the stream that leaves the mixer
// tells when each sample is heard (by the device's clock) against when its
// picture is shown (by the host clock).
//
// "Followed": the mixer follows the stamps (the video voice).
// "Unfollowed", the yardstick in the same run: the same sound played by the
// device's frame count, as a sound cue's voice plays.
// Counters: "max_offset_ms" is the largest distance between a sample heard
// and its picture over the hour (after the first second); goal under 40 ms.
// "end_offset_ms" is the distance at the end.

#include "Playback/AudioDecoder.h"
#include "Playback/AudioMix.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace vorlane {
namespace {

constexpr int rate = 48000;
constexpr qint64 piece = 256;
constexpr qint64 stretch = 480; // 10 ms
constexpr double leadNs = 250e6;
constexpr qint64 low = 4096;

// The frame number in two channels, each exact in a float.
void encode(float* frame, qint64 index)
{
    frame[0] = float(index % low) / float(low);
    frame[1] = float(index / low) / 65536.0f;
}

qint64 decode(const float* frame)
{
    return qint64(std::llround(double(frame[1]) * 65536.0)) * low + qint64(std::llround(double(frame[0]) * low));
}

void drift(benchmark::State& state, bool follows)
{
    const double ppm = double(state.range(0));
    const double seconds = 3600.0;
    const double nsPerDeviceFrame = 1e9 / (rate * (1.0 + ppm * 1e-6));
    double maxOffset = 0.0;
    double endOffset = 0.0;
    for (auto _ : state) {
        AudioMix mix(rate);
        auto feed = std::make_shared<VoiceFeed>(rate);
        if (follows) {
            feed->timing = std::make_unique<VoiceTiming>();
            feed->timing->baseNs = 0;
        } else {
            feed->state = VoiceFeed::State::decoding;
        }
        AudioMix::Voice* voice = mix.add(feed, PlaybackSettings{});
        mix.start(voice, 0);
        std::vector<float> out(size_t(piece * 2));
        std::vector<float> samples(size_t(stretch * 2));
        qint64 made = 0; // frames the pipeline has handed over (or lost to a full ring)
        qint64 written = 0;
        maxOffset = 0.0;
        for (qint64 rendered = 0; rendered < qint64(seconds * rate); rendered += piece) {
            const double heardNs = double(rendered) * nsPerDeviceFrame;
            while (double(made) * 1e9 / rate < heardNs + leadNs) {
                for (qint64 n = 0; n < stretch; ++n) {
                    encode(&samples[size_t(2 * n)], made + n);
                }
                if (feed->timing) {
                    feed->timing->stamps.push(VoiceTiming::Stamp{written, made * 1'000'000'000 / rate, 0});
                }
                const qint64 put = feed->ring.write(samples.data(), stretch);
                written += put;
                if (feed->timing) {
                    feed->timing->written = written;
                }
                made += stretch;
            }
            mix.setHeardAt(std::llround(heardNs));
            mix.render(out.data(), piece);
            if (rendered < rate || (out[0] == 0.0f && out[1] == 0.0f)) {
                continue;
            }
            const double dueNs = double(decode(out.data())) * 1e9 / rate;
            endOffset = (heardNs - dueNs) / 1e6;
            maxOffset = std::max(maxOffset, std::abs(endOffset));
        }
        mix.release(voice, 0.0);
        mix.render(out.data(), piece);
        while (const auto event = mix.takeEvent()) {
            if (event->kind == AudioMix::EventKind::released) {
                AudioMix::destroy(event->voice);
            }
        }
    }
    state.counters["max_offset_ms"] = maxOffset;
    state.counters["end_offset_ms"] = endOffset;
    state.counters["drift_ppm"] = ppm;
}

void Followed(benchmark::State& state)
{
    drift(state, true);
}

void Unfollowed(benchmark::State& state)
{
    drift(state, false);
}

BENCHMARK(Followed)->Arg(100)->Arg(-100)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Unfollowed)->Arg(100)->Arg(-100)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace vorlane
