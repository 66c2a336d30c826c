#include "Model/RGBAColor.h"

#include "Foundation/Json.h"

namespace vorlane {

void encode(JsonWriter& out, const RGBAColor& color)
{
    out.set("red", color.red);
    out.set("green", color.green);
    out.set("blue", color.blue);
    out.set("alpha", color.alpha);
}

RGBAColor decodeRGBAColor(const JsonReader& in)
{
    // "alpha" is required in a file although the constructor defaults it.
    return RGBAColor{in.number("red"), in.number("green"), in.number("blue"), in.number("alpha")};
}

} // namespace vorlane
