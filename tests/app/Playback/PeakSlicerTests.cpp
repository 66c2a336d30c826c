#include "Playback/PeakSlicer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace vorlane {
namespace {

std::vector<float> slice(qint64 expected, const std::vector<float>& samples, std::size_t piece = 333)
{
    PeakSlicer slicer(expected);
    // Buffers of odd sizes: slices must run across them.
    for (std::size_t start = 0; start < samples.size(); start += piece) {
        slicer.add(samples.data() + start, std::min(piece, samples.size() - start));
    }
    return slicer.finish();
}

TEST(PeakSlicerTest, SlicesByTheLengthTheHeaderPromises)
{
    struct Case {
        qint64 expected;
        qint64 delivered;
        std::size_t peaks;
    };
    const Case cases[] = {
        {480000, 480000, 600}, // 60 s at 8000 per second: 800 samples a peak
        {480000, 480001, 601}, // one sample over: a short last slice
        {800, 800, 800}, // 0.1 s: below 1200, one peak per sample
        {1600, 1600, 800}, // 0.2 s: 2 samples a peak
        {1200, 1200, 600},
        {1799, 1799, 900}, // the most peaks a true header gives
        {1199, 1199, 1199},
        {480000, 0, 0},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.expected);
        SCOPED_TRACE(item.delivered);
        EXPECT_EQ(slice(item.expected, std::vector<float>(std::size_t(item.delivered), 0.25f)).size(), item.peaks);
    }
}

TEST(PeakSlicerTest, APeakIsTheLargestMagnitudeOfItsSliceClampedToOne)
{
    const std::vector<float> samples{0.1f, -0.7f, 0.3f, 2.5f, -0.2f, std::numeric_limits<float>::quiet_NaN(), 0.0f,
        -0.05f};
    PeakSlicer slicer(1200 * 2); // 4 samples a peak
    ASSERT_EQ(slicer.samplesPerPeak(), 4);
    slicer.add(samples.data(), samples.size());
    EXPECT_EQ(slicer.finish(), (std::vector<float>{1.0f, 0.2f}));
}

// A header that promises nothing (or far too little) would otherwise give a
// peak per sample: a cache file of megabytes for a long recording.
TEST(PeakSlicerTest, AWrongHeaderDurationStillGivesAtMost1199Peaks)
{
    for (const qint64 expected : {qint64(0), qint64(100), qint64(2000)}) {
        SCOPED_TRACE(expected);
        std::vector<float> samples(1'000'003);
        for (std::size_t i = 0; i < samples.size(); ++i) {
            samples[i] = float(i % 1000) / 1000.0f;
        }
        PeakSlicer slicer(expected);
        for (std::size_t start = 0; start < samples.size(); start += 4096) {
            slicer.add(samples.data() + start, std::min<std::size_t>(4096, samples.size() - start));
        }
        const std::size_t span = std::size_t(slicer.samplesPerPeak());
        const std::vector<float> peaks = slicer.finish();
        EXPECT_LE(peaks.size(), PeakSlicer::maxPeaks);
        EXPECT_GE(peaks.size(), 600u);
        // Merged peaks are still the largest of the samples they cover.
        for (std::size_t p = 0; p < peaks.size(); ++p) {
            float largest = 0.0f;
            for (std::size_t i = p * span; i < std::min(samples.size(), (p + 1) * span); ++i) {
                largest = std::max(largest, samples[i]);
            }
            ASSERT_FLOAT_EQ(peaks[p], largest) << "peak " << p;
        }
    }
}

TEST(PeakSlicerTest, MergingKeepsSlicesAligned)
{
    // One sample a peak until 1200 peaks, then pairs: peak i covers 2i, 2i+1.
    std::vector<float> samples(1600, 0.0f);
    samples[1] = 0.5f;
    samples[1201] = 0.75f;
    samples[1599] = 0.125f;
    const std::vector<float> peaks = slice(0, samples, 7);
    ASSERT_EQ(peaks.size(), 800u);
    EXPECT_EQ(peaks[0], 0.5f);
    EXPECT_EQ(peaks[600], 0.75f);
    EXPECT_EQ(peaks[799], 0.125f);
    EXPECT_EQ(peaks[1], 0.0f);
}

} // namespace
} // namespace vorlane
