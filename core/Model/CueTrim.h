#pragma once

#include <optional>

namespace vorlane {

// The in and out points of a cue together with its medium's length, kept
// consistent while the operator trims. Not stored: a cue makes one and takes the
// points back. Seconds throughout.
struct CueTrim {
    // The shortest span that trimming leaves between in and out point.
    static constexpr double minimumLength = 0.1;

    double inPoint = 0.0;
    std::optional<double> outPoint; // none: the medium's end
    std::optional<double> mediaLength; // none: not known

    // The out point, else the medium's length, else none.
    std::optional<double> end() const;
    // From the in point to the end, never negative; none without an end.
    std::optional<double> duration() const;
    bool isTrimmed() const { return inPoint > 0.0 || outPoint.has_value(); }

    // Each setter keeps at least minimumLength between in and out point. Setting
    // the out point (or a duration) to the medium's length or beyond clears it,
    // so the medium plays to its end. A NaN counts as the lowest allowed value.
    void setIn(double seconds);
    void setOut(double seconds);
    void setDuration(double seconds);
    // No trim at all; the medium's length stays.
    void reset();

    friend bool operator==(const CueTrim&, const CueTrim&) = default;
};

} // namespace vorlane
