#pragma once

#include <vector>

namespace vorlane {

// The outline of a medium's sound that the trim track draws: the largest
// absolute sample value (0 … 1, not normalised: a quiet recording stays small)
// of each of a few hundred equal slices, from the start of the medium to its
// end.
struct Waveform {
    std::vector<float> peaks;
    friend bool operator==(const Waveform&, const Waveform&) = default;
};

} // namespace vorlane
