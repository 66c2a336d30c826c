#pragma once

namespace vorlane {
class JsonReader;
class JsonWriter;

// A colour in sRGB; components are meant to lie in 0…1 but are never clamped.
struct RGBAColor {
    double red = 0.0;
    double green = 0.0;
    double blue = 0.0;
    double alpha = 1.0;

    static const RGBAColor white;
    static const RGBAColor black;

    friend bool operator==(const RGBAColor&, const RGBAColor&) = default;
};

inline constexpr RGBAColor RGBAColor::white{1.0, 1.0, 1.0, 1.0};
inline constexpr RGBAColor RGBAColor::black{0.0, 0.0, 0.0, 1.0};

void encode(JsonWriter& out, const RGBAColor& color);
RGBAColor decodeRGBAColor(const JsonReader& in); // throws DecodingError; every key is required

} // namespace vorlane
