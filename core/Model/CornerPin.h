#pragma once

#include "Model/Homography.h"
#include "Model/RelativePoint.h"

#include <array>
#include <optional>

namespace vorlane {
class JsonReader;
class JsonWriter;

// Where the four corners of the full picture land on one display device, in unit
// coordinates of the device (y down). It corrects a projector that is not square
// to its screen. Values are stored as given, also when read from a file; a pin
// with a problem is never applied.
struct CornerPin {
    // Why a pin cannot be applied; checked in this order.
    enum class Problem {
        outOfBounds, // a coordinate outside 0…1 (beyond a tolerance of 1e-9) or NaN
        crossed, // two opposite edges cross (a bow tie)
        concave, // a corner bends inwards, or three corners lie on one line
        mirrored, // the picture would appear flipped
        tooSmall, // less than minimumArea of the device
    };

    static const CornerPin identity;
    // The smallest usable area of the quadrilateral, as a share of the device.
    static constexpr double minimumArea = 0.1;

    RelativePoint topLeft{0.0, 0.0};
    RelativePoint topRight{1.0, 0.0};
    RelativePoint bottomRight{1.0, 1.0};
    RelativePoint bottomLeft{0.0, 1.0};

    // Clockwise on screen: topLeft, topRight, bottomRight, bottomLeft. Every
    // computation goes round in this order, and corner indexes follow it.
    std::array<RelativePoint, 4> corners() const { return {topLeft, topRight, bottomRight, bottomLeft}; }
    // index must be 0…3 (checked in debug builds; topLeft otherwise).
    RelativePoint corner(int index) const;
    // Any index outside 0…3 changes nothing.
    void setCorner(int index, RelativePoint point);

    // Exactly the identity's coordinates, no tolerance.
    bool isIdentity() const;
    // The area of the quadrilateral by the shoelace formula.
    double area() const;
    std::optional<Problem> problem() const;
    bool isValid() const { return !problem().has_value(); }
    // Maps the picture's unit square onto the quadrilateral; none for a pin with a problem.
    std::optional<Homography> homography() const;

    friend bool operator==(const CornerPin&, const CornerPin&) = default;
};

inline constexpr CornerPin CornerPin::identity{};

// All four corners are required when reading; nothing is checked there.
void encode(JsonWriter& out, const CornerPin& pin);
CornerPin decodeCornerPin(const JsonReader& in); // throws DecodingError

} // namespace vorlane
