#pragma once

namespace vorlane {
class JsonReader;
class JsonWriter;

// The physical gap between the pictures of two neighbouring screens of a video
// wall, and the width of one screen's picture, both in millimetres. A video wall
// leaves out the part of the picture that the frames hide, so that a line runs
// on straight across a seam. Values are kept as given; a gap or panel width of 0
// or below switches the compensation off.
struct BezelCompensation {
    // The panel width a new video wall starts with.
    static constexpr double defaultPanelWidth = 1210.0;

    double gapMillimeters = 0.0;
    double panelWidthMillimeters = defaultPanelWidth;

    bool isActive() const { return gapMillimeters > 0.0 && panelWidthMillimeters > 0.0; }
    // The gap as a share of a panel's width; 0 when not active.
    double gapRatio() const { return isActive() ? gapMillimeters / panelWidthMillimeters : 0.0; }

    friend bool operator==(const BezelCompensation&, const BezelCompensation&) = default;
};

// Both keys are required when reading, nothing is clamped; both always written.
void encode(JsonWriter& out, const BezelCompensation& bezel);
BezelCompensation decodeBezelCompensation(const JsonReader& in); // throws DecodingError

} // namespace vorlane
