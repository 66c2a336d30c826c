/*
 * Folds samples into a running maximum of their magnitudes and stores it whenever a slice is full;
 * both add() and finish() halve the list once it exceeds maxPeaks.
 */
#include "Playback/PeakSlicer.h"

#include <algorithm>
#include <cmath>

namespace vorlane {

PeakSlicer::PeakSlicer(qint64 expectedSamples)
    : m_samplesPerPeak(expectedSamples < 1200 ? 1 : expectedSamples / 600)
{
    m_peaks.reserve(maxPeaks + 1);
}

void PeakSlicer::add(const float* samples, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        float value = std::fabs(samples[i]);
        // A NaN from a broken decoder is silence, not a full-scale spike.
        value = std::isnan(value) ? 0.0f : std::min(1.0f, value);
        m_peak = std::max(m_peak, value);
        if (++m_count == m_samplesPerPeak) {
            m_peaks.push_back(m_peak);
            m_peak = 0.0f;
            m_count = 0;
            if (m_peaks.size() > maxPeaks) {
                mergeNeighbours();
            }
        }
    }
}

std::vector<float> PeakSlicer::finish()
{
    if (m_count > 0) {
        m_peaks.push_back(m_peak);
        m_peak = 0.0f;
        m_count = 0;
        if (m_peaks.size() > maxPeaks) {
            mergeNeighbours();
        }
    }
    return std::move(m_peaks);
}

void PeakSlicer::mergeNeighbours()
{
    // Rounds up, so an odd last peak survives alone: 1200 peaks become 600, 5 would become 3.
    // Merging in place works because index i never overtakes its source 2 * i.
    const std::size_t merged = (m_peaks.size() + 1) / 2;
    for (std::size_t i = 0; i < merged; ++i) {
        const std::size_t first = 2 * i;
        m_peaks[i] = first + 1 < m_peaks.size() ? std::max(m_peaks[first], m_peaks[first + 1]) : m_peaks[first];
    }
    m_peaks.resize(merged);
    // m_count is 0 whenever this runs, so the doubled length applies to a whole new slice.
    m_samplesPerPeak *= 2;
}

} // namespace vorlane
