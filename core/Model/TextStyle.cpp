/*
 * Writes a text style as named fields and reads it back under the same names, so a key changed in
 * one function must change in the other.
 */
#include "Model/TextStyle.h"

#include "Foundation/Json.h"

namespace vorlane {

void encode(JsonWriter& out, const TextStyle& style)
{
    out.set("text", style.text);
    out.set("fontName", style.fontName);
    out.set("size", style.size);
    out.set("isBold", style.isBold);
    out.set("color", style.color);
    out.set("alignment", style.alignment);
    out.set("hasShadow", style.hasShadow);
    out.set("background", style.background);
}

TextStyle decodeTextStyle(const JsonReader& in)
{
    TextStyle style;
    style.text = in.string("text");
    // Font name and background may be absent and have their own optional readers; the other fields
    // go through the plain ones.
    style.fontName = in.optionalString("fontName");
    style.size = in.number("size");
    style.isBold = in.boolean("isBold");
    style.color = in.object("color", decodeRGBAColor);
    style.alignment = in.enumeration<TextStyle::Alignment>("alignment");
    style.hasShadow = in.boolean("hasShadow");
    style.background = in.optionalObject("background", decodeRGBAColor);
    return style;
}

} // namespace vorlane
