#pragma once

#include "Foundation/RawEnum.h"
#include "Model/RGBAColor.h"

#include <QString>

#include <optional>

namespace vorlane {
class JsonReader;
class JsonWriter;

// How a text layer, and the text of a clock layer, looks.
struct TextStyle {
    enum class Alignment { leading, center, trailing };

    // Font sizes are given for an output this many pixels high; views scale by
    // their height over it, so a text keeps its share of the picture.
    static constexpr double referenceHeight = 1080.0;

    QString text;
    std::optional<QString> fontName; // none: the system font
    double size = 72.0;
    bool isBold = true;
    RGBAColor color = RGBAColor::white;
    Alignment alignment = Alignment::center;
    bool hasShadow = true;
    std::optional<RGBAColor> background;

    friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

inline constexpr RawName<TextStyle::Alignment> textAlignmentNames[] = {
    {TextStyle::Alignment::leading, "leading"},
    {TextStyle::Alignment::center, "center"},
    {TextStyle::Alignment::trailing, "trailing"},
};
constexpr std::span<const RawName<TextStyle::Alignment>> rawNames(TextStyle::Alignment)
{
    return textAlignmentNames;
}

void encode(JsonWriter& out, const TextStyle& style);
TextStyle decodeTextStyle(const JsonReader& in); // throws DecodingError

} // namespace vorlane
