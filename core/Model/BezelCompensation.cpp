/*
 * Writes the two bezel measures to JSON and rebuilds them from it.
 */
#include "Model/BezelCompensation.h"

#include "Foundation/Json.h"

namespace vorlane {

void encode(JsonWriter& out, const BezelCompensation& bezel)
{
    out.set("gapMillimeters", bezel.gapMillimeters);
    out.set("panelWidthMillimeters", bezel.panelWidthMillimeters);
}

BezelCompensation decodeBezelCompensation(const JsonReader& in)
{
    // Filled by position: the gap must stay before the panel width, as in the struct.
    return BezelCompensation{in.number("gapMillimeters"), in.number("panelWidthMillimeters")};
}

} // namespace vorlane
