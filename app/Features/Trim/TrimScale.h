#pragma once

namespace vorlane {

// Seconds across a width of pixels: `length` seconds fill `width` pixels from
// the left edge. The trim track and the timeline convert with it, so a time
// and the place it is drawn at agree everywhere.
struct TrimScale {
    double length = 0.0; // seconds
    double width = 0.0;  // pixels

    // The place of a time, held to 0 … width; 0 when there is no length.
    double x(double seconds) const;
    // The time at a place, held to 0 … length; 0 when there is no width.
    double time(double x) const;

    friend bool operator==(const TrimScale&, const TrimScale&) = default;
};

} // namespace vorlane
