#pragma once

#include <QtGlobal>

#include <cstddef>
#include <vector>

namespace vorlane {

// Turns a stream of mono samples into waveform peaks. The slice length comes
// from the sample count the file's header promises: one sample per peak below
// 1200 samples, else a 600th of them, which gives 600 to 900 peaks. A header
// that promises too little (no duration, or a far too short one) would give a
// peak per sample; so whenever the list would grow past maxPeaks, neighbours
// are merged pairwise and the slices are twice as long from then on.
//
// Plain code: fed by the decoder on its worker thread.
class PeakSlicer {
public:
    static constexpr std::size_t maxPeaks = 1199;

    explicit PeakSlicer(qint64 expectedSamples);

    qint64 samplesPerPeak() const { return m_samplesPerPeak; }
    void add(const float* samples, std::size_t count);
    // The peaks, with the last slice even when it is short. Ends the slicing.
    std::vector<float> finish();

private:
    void mergeNeighbours();

    qint64 m_samplesPerPeak;
    qint64 m_count = 0;
    float m_peak = 0.0f;
    std::vector<float> m_peaks;
};

} // namespace vorlane
