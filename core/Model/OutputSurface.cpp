/*
 * Handles one segment's geometry and corner pins, the refresh-rate warning and the JSON form of a
 * surface. Unusable values are loaded and saved as they stand; effectiveRegion and cornerPin put
 * the full region or the identity in their place at each read. Pin reads and writes share one
 * device lookup, calibrationIndex, so both reach the same entry. The JSON functions nest from
 * surface to segment to calibration to device.
 */
#include "Model/OutputSurface.h"

#include "Foundation/Json.h"

#include <QHashFunctions>
#include <QStringList>

#include <algorithm>

namespace vorlane {

size_t qHash(const ScreenIdentity& identity, size_t seed) noexcept
{
    // A missing uuid and an empty one compare unequal, so has_value is hashed too; value_or alone
    // would make them collide.
    return qHashMulti(seed, identity.uuid.has_value(), identity.uuid.value_or(QString()), identity.name);
}

Rect OutputSegment::effectiveRegion() const
{
    const Rect standard = region.standardized();
    // A region that reaches past the edge, such as x 0.6 with width 0.5, is not cut to fit but
    // falls back to the whole surface.
    if (region.isFinite() && standard.width > 0.0 && standard.height > 0.0 && fullRegion.contains(standard)) {
        return standard;
    }
    return fullRegion;
}

void OutputSegment::setEdgeOverlap(const EdgeOverlap& value)
{
    if (value.isZero()) {
        overlap.reset();
    } else {
        overlap = value;
    }
}

Rect OutputSegment::surfaceFrame(Size size) const
{
    const Rect r = effectiveRegion();
    // The effective width and height are above 0, so the divisions are defined. For the right half
    // (x 0.5, width 0.5) in a view 800 wide, the canvas is 1600 wide and starts at -800, which
    // puts its right half on 0 to 800.
    return Rect{-r.minX() * size.width / r.width, -r.minY() * size.height / r.height, size.width / r.width,
        size.height / r.height};
}

Rect OutputSegment::windowFrame(const Rect& sharedScreen) const
{
    const Rect r = effectiveRegion();
    const Rect s = sharedScreen.standardized();
    // The region counts y downwards and the screen upwards, so the window's lower edge comes from
    // the region's maxY. The top half of a 1080-high screen at y 0 starts at 1080 - 0.5 * 1080 =
    // 540.
    return Rect{s.minX() + r.minX() * s.width, s.maxY() - r.maxY() * s.height, r.width * s.width, r.height * s.height};
}

std::optional<size_t> OutputSegment::calibrationIndex(const ScreenIdentity& device) const
{
    // Two missing uuids compare equal, so without this test the first entry lacking a uuid would
    // match whatever its name.
    if (device.uuid) {
        for (size_t i = 0; i < calibrations.size(); ++i) {
            if (calibrations[i].device.uuid == device.uuid) {
                return i;
            }
        }
    }
    // Also when the uuid found nothing: a screen whose uuid changed keeps its pin by name.
    for (size_t i = 0; i < calibrations.size(); ++i) {
        if (calibrations[i].device.name == device.name) {
            return i;
        }
    }
    return std::nullopt;
}

const DeviceCalibration* OutputSegment::calibration(const ScreenIdentity& device) const
{
    const auto index = calibrationIndex(device);
    // The pointer leads into calibrations, so it must not be kept across setCornerPin, which can
    // add or erase entries.
    return index ? &calibrations[*index] : nullptr;
}

CornerPin OutputSegment::cornerPin(const ScreenIdentity& device) const
{
    const DeviceCalibration* found = calibration(device);
    if (found && found->cornerPin.isValid()) {
        return found->cornerPin;
    }
    return CornerPin::identity;
}

void OutputSegment::setCornerPin(const CornerPin& pin, const ScreenIdentity& device)
{
    if (!pin.isValid()) {
        return;
    }
    const auto index = calibrationIndex(device);
    // cornerPin already answers with the identity when there is no entry, so storing one would
    // only lengthen the list.
    if (pin.isIdentity()) {
        if (index) {
            calibrations.erase(calibrations.begin() + static_cast<std::ptrdiff_t>(*index));
        }
        return;
    }
    // The entry carries the identity passed in, so after a match by name the new uuid replaces the
    // stored one and the next lookup finds it by uuid.
    DeviceCalibration entry{device, pin};
    if (index) {
        calibrations[*index] = std::move(entry);
    } else {
        calibrations.push_back(std::move(entry));
    }
}

void OutputSegment::copyCalibration(const ScreenIdentity& source, const ScreenIdentity& target)
{
    setCornerPin(cornerPin(source), target);
}

std::vector<DeviceCalibration> OutputSegment::calibrationsOtherThan(const ScreenIdentity& device) const
{
    const DeviceCalibration* own = calibration(device);
    std::vector<DeviceCalibration> result;
    for (const DeviceCalibration& entry : calibrations) {
        // Entries are compared by value, and a device without an entry of its own is offered all
        // usable ones.
        if ((!own || entry != *own) && entry.cornerPin.isValid()) {
            result.push_back(entry);
        }
    }
    return result;
}

OutputSurface OutputSurface::single(const QUuid& segmentID)
{
    return OutputSurface{std::nullopt, SurfaceKind::single,
        {OutputSegment{segmentID, QString(), OutputSegment::fullRegion, {}, std::nullopt}}, std::nullopt, std::nullopt};
}


std::vector<int> FrameRateCheck::distinctRates() const
{
    std::vector<int> result;
    std::copy_if(rates.begin(), rates.end(), std::back_inserter(result), [](int rate) { return rate > 0; });
    std::sort(result.begin(), result.end());
    // unique drops only adjacent duplicates, so the sort has to come first: 60, 0, 50, 60 becomes
    // 50, 60.
    result.erase(std::unique(result.begin(), result.end()), result.end());
    return result;
}

std::optional<QString> FrameRateCheck::warning() const
{
    const std::vector<int> distinct = distinctRates();
    if (distinct.size() < 2) {
        return std::nullopt;
    }
    QStringList parts;
    for (const int rate : distinct) {
        parts.append(QString::number(rate) + QStringLiteral(" Hz"));
    }
    // Assembled here rather than translated: it is mostly numbers and units.
    return QStringLiteral("Geräte laufen mit unterschiedlicher Bildrate (") + parts.join(QStringLiteral(" / "))
        + QStringLiteral(") – an den Nähten kann es ruckeln");
}

void encode(JsonWriter& out, const PixelSize& size)
{
    out.set("width", size.width);
    out.set("height", size.height);
}

PixelSize decodePixelSize(const JsonReader& in)
{
    return PixelSize{in.integer("width"), in.integer("height")};
}

void encode(JsonWriter& out, const ScreenIdentity& identity)
{
    out.set("uuid", identity.uuid);
    out.set("name", identity.name);
}

ScreenIdentity decodeScreenIdentity(const JsonReader& in)
{
    return ScreenIdentity{in.optionalString("uuid"), in.string("name")};
}

void encode(JsonWriter& out, const DeviceCalibration& calibration)
{
    out.set("device", calibration.device);
    out.set("cornerPin", calibration.cornerPin);
}

DeviceCalibration decodeDeviceCalibration(const JsonReader& in)
{
    return DeviceCalibration{in.object("device", decodeScreenIdentity), in.object("cornerPin", decodeCornerPin)};
}

void encode(JsonWriter& out, const OutputSegment& segment)
{
    out.set("id", segment.id);
    out.set("name", segment.name);
    out.set("region", segment.region);
    out.set("calibrations", segment.calibrations);
    out.set("overlap", segment.overlap);
}

OutputSegment decodeOutputSegment(const JsonReader& in)
{
    OutputSegment segment;
    segment.id = in.uuid("id");
    // These fallbacks let a segment with nothing but an id load as unnamed, full-size and without
    // pins.
    segment.name = in.stringOr("name", QString());
    segment.region = in.objectOr("region", decodeRect, OutputSegment::fullRegion);
    segment.calibrations = in.arrayOr("calibrations", decodeDeviceCalibration);
    segment.overlap = in.optionalObject("overlap", decodeEdgeOverlap);
    return segment;
}

void encode(JsonWriter& out, const OutputSurface& surface)
{
    out.set("size", surface.size);
    out.set("kind", surface.kind);
    out.set("segments", surface.segments);
    out.set("bezel", surface.bezel);
    out.set("softEdge", surface.softEdge);
}

OutputSurface decodeOutputSurface(const JsonReader& in)
{
    OutputSurface surface;
    surface.size = in.optionalObject("size", decodePixelSize);
    surface.kind = in.enumeration<SurfaceKind>("kind");
    surface.segments = in.array("segments", decodeOutputSegment);
    surface.bezel = in.optionalObject("bezel", decodeBezelCompensation);
    surface.softEdge = in.optionalObject("softEdge", decodeSoftEdge);
    return surface;
}

} // namespace vorlane
