#pragma once

#include "Foundation/RawEnum.h"
#include "Model/BezelCompensation.h"
#include "Model/CornerPin.h"
#include "Model/Geometry.h"
#include "Model/SoftEdge.h"

#include <QHash>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

namespace vorlane {
class JsonReader;
class JsonWriter;

// How an output is spread over its display devices.
enum class SurfaceKind { single, videoWall, projectorBlend };

inline constexpr RawName<SurfaceKind> surfaceKindNames[] = {
    {SurfaceKind::single, "single"},
    {SurfaceKind::videoWall, "videoWall"},
    {SurfaceKind::projectorBlend, "projectorBlend"},
};
constexpr std::span<const RawName<SurfaceKind>> rawNames(SurfaceKind)
{
    return surfaceKindNames;
}

// A size in whole pixels.
struct PixelSize {
    qint64 width = 0;
    qint64 height = 0;
    friend bool operator==(const PixelSize&, const PixelSize&) = default;
};

// How a screen is remembered in a project and in the routing table. A missing
// uuid differs from every text.
struct ScreenIdentity {
    std::optional<QString> uuid; // as the platform reports it; none when it gave none
    QString name;
    friend bool operator==(const ScreenIdentity&, const ScreenIdentity&) = default;
};

size_t qHash(const ScreenIdentity& identity, size_t seed = 0) noexcept;

// The corner pin of one device for one segment.
struct DeviceCalibration {
    ScreenIdentity device;
    CornerPin cornerPin;
    friend bool operator==(const DeviceCalibration&, const DeviceCalibration&) = default;
};

// The part of a surface that one device shows. The id stays for the segment's
// whole life: the routing table and the windows refer to segments by it.
//
// Values are stored as read: an unusable region, a pin with a problem or an
// overlap above the maximum are neutralised where they are used.
struct OutputSegment {
    static constexpr Rect fullRegion{0.0, 0.0, 1.0, 1.0};

    QUuid id;
    QString name; // may be empty
    Rect region = fullRegion; // unit coordinates of the surface, y down
    std::vector<DeviceCalibration> calibrations; // at most one per device, as setCornerPin keeps it
    std::optional<EdgeOverlap> overlap; // none: zero on every edge

    // The stored region when its width and height are above 0, its values finite
    // and it lies inside the unit square (edges included), in standardised form;
    // otherwise fullRegion.
    Rect effectiveRegion() const;
    // Where the whole surface canvas must be drawn in a y-down view of the given
    // size so that exactly this segment's part covers the view.
    Rect surfaceFrame(Size size) const;
    // This segment's part of a screen (in y-up screen space) on which all
    // segments of the output are shown at once.
    Rect windowFrame(const Rect& sharedScreen) const;

    // Device lookup: first by uuid when the asked identity has one, then by name.
    const DeviceCalibration* calibration(const ScreenIdentity& device) const;
    // The stored pin of that device when it has no problem; otherwise the identity.
    CornerPin cornerPin(const ScreenIdentity& device) const;
    // Ignores a pin with a problem; the identity pin removes the device's entry;
    // any other pin replaces the found entry (taking over the given identity) or
    // is appended.
    void setCornerPin(const CornerPin& pin, const ScreenIdentity& device);
    // Gives target the usable pin of source, or removes target's entry when
    // source has none.
    void copyCalibration(const ScreenIdentity& source, const ScreenIdentity& target);
    // The calibrations offered as starting points when editing device: every one
    // with a usable pin except the device's own, in stored order.
    std::vector<DeviceCalibration> calibrationsOtherThan(const ScreenIdentity& device) const;

    friend bool operator==(const OutputSegment&, const OutputSegment&) = default;

private:
    std::optional<size_t> calibrationIndex(const ScreenIdentity& device) const;
};

// The geometry of one output over its devices. Segment ids are unique within a
// surface; the first segment is the primary one.
struct OutputSurface {
    // Assumed wherever no screen is routed.
    static constexpr PixelSize defaultDeviceSize{1920, 1080};

    std::optional<PixelSize> size; // content canvas of a wall or blend; none for a single device
    SurfaceKind kind = SurfaceKind::single;
    std::vector<OutputSegment> segments;
    std::optional<BezelCompensation> bezel; // video walls
    std::optional<SoftEdge> softEdge; // projector blends

    // One device showing the whole output through one segment with the given id.
    static OutputSurface single(const QUuid& segmentID);

    // Segment id to the region its device shows. For now every segment shows its
    // effective region; wall and blend compensation are not applied yet. With two
    // segments of one id (only from a hand-edited file) the first keeps its entry.
    QHash<QUuid, Rect> displayRegions() const;

    friend bool operator==(const OutputSurface&, const OutputSurface&) = default;
};

// The refresh rates in whole Hz of the devices that show one output's segments.
struct FrameRateCheck {
    std::vector<int> rates;

    // The rates above 0, each once, ascending.
    std::vector<int> distinctRates() const;
    bool isMixed() const { return distinctRates().size() > 1; }
    // The warning shown beside a mixed output; none otherwise.
    std::optional<QString> warning() const;

    friend bool operator==(const FrameRateCheck&, const FrameRateCheck&) = default;
};

void encode(JsonWriter& out, const PixelSize& size);
PixelSize decodePixelSize(const JsonReader& in);
void encode(JsonWriter& out, const ScreenIdentity& identity);
ScreenIdentity decodeScreenIdentity(const JsonReader& in);
void encode(JsonWriter& out, const DeviceCalibration& calibration);
DeviceCalibration decodeDeviceCalibration(const JsonReader& in);
// Only "id" is required; "name", "region" and "calibrations" are always written.
void encode(JsonWriter& out, const OutputSegment& segment);
OutputSegment decodeOutputSegment(const JsonReader& in);
// Read as stored: an empty segment list stays empty here (the output replaces it).
void encode(JsonWriter& out, const OutputSurface& surface);
OutputSurface decodeOutputSurface(const JsonReader& in); // all decoders throw DecodingError

} // namespace vorlane
