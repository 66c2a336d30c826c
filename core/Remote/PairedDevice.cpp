/*
 * Converts a paired device to and from its stored form; one read with a plain token is written
 * back with the digest alone.
 */
#include "Remote/PairedDevice.h"

#include "Foundation/Json.h"
#include "Remote/RemotePairing.h"

namespace vorlane {

namespace {

// Seconds from 1970-01-01 to 2001-01-01, the epoch of the stored dates.
constexpr double referenceDateOffset = 978'307'200.0;

} // namespace

void encode(JsonWriter& out, const PairedDevice& device)
{
    out.set("id", device.id);
    out.set("name", device.name);
    out.set("tokenDigest", device.tokenDigest);
    // A pairedAt of 978307260 is stored as 60; decodePairedDevice() must add back the same offset.
    out.set("pairedAt", device.pairedAt - referenceDateOffset);
}

PairedDevice decodePairedDevice(const JsonReader& in)
{
    PairedDevice device;
    device.id = in.uuid("id");
    device.name = in.string("name");
    device.pairedAt = in.number("pairedAt") + referenceDateOffset;
    // If both keys are present, the digest wins and "token" is not read.
    if (in.contains("tokenDigest")) {
        device.tokenDigest = in.string("tokenDigest");
    } else {
        device.tokenDigest = RemotePairing::tokenDigest(in.string("token"));
    }
    return device;
}

} // namespace vorlane
