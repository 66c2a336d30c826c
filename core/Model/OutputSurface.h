#pragma once

#include "Foundation/RawEnum.h"
#include "Model/BezelCompensation.h"
#include "Model/CornerPin.h"
#include "Model/Geometry.h"
#include "Model/SoftEdge.h"
#include "Model/SurfaceTemplate.h"

#include <QHash>
#include <QString>
#include <QUuid>

#include <functional>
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

    // The overlap, zero when none is stored. Setting zero stores none, so a
    // segment without overlap carries no "overlap" key; other values are stored
    // as given.
    EdgeOverlap edgeOverlap() const { return overlap.value_or(EdgeOverlap::zero); }
    void setEdgeOverlap(const EdgeOverlap& value);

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
//
// Every operation reads segments through their effective region (except the
// template recognition, which compares stored regions) and never fails: an
// unknown segment id changes nothing and gives empty or zero results.
struct OutputSurface {
    // Assumed wherever no screen is routed.
    static constexpr PixelSize defaultDeviceSize{1920, 1080};
    // Moves and resizes snap to 1/120 of the surface per axis.
    static constexpr double snapStep = 1.0 / 120.0;
    // No segment is made smaller than this share of the surface per axis.
    static constexpr double minimumSegmentSize = 0.05;

    std::optional<PixelSize> size; // content canvas of a wall or blend; none for a single device
    SurfaceKind kind = SurfaceKind::single;
    std::vector<OutputSegment> segments;
    std::optional<BezelCompensation> bezel; // video walls
    std::optional<SoftEdge> softEdge; // projector blends

    // One device showing the whole output through one segment with the given id.
    static OutputSurface single(const QUuid& segmentID);

    // The template whose cells the stored regions match (within 1e-6), else free.
    SurfaceTemplate surfaceTemplate() const;
    // Lays the segments out on the template's cells: existing segments keep id,
    // name, calibrations and overlap, missing ones are made with ids from newID,
    // extra ones are dropped, empty names become "Gerät n". The canvas becomes the
    // device size times the grid; a single device becomes a video wall. A blend
    // gets its default overlaps, a wall its default bezel when it has none. Free
    // changes nothing.
    void apply(SurfaceTemplate surfaceTemplate, PixelSize deviceSize,
        const std::function<QUuid()>& newID = [] { return QUuid::createUuid(); });
    // Back to one device: the first segment (or a new one with primaryID) covers
    // the whole surface, unnamed and without overlap, and keeps its calibrations.
    void makeSingle(const QUuid& primaryID);
    // Appends a half-size segment "Gerät n" at the top left; returns id.
    QUuid addSegment(const QUuid& id);
    // The last segment cannot be removed.
    void removeSegment(const QUuid& id);
    // Snaps the origin and keeps the segment, at its effective size, inside the surface.
    void moveSegment(const QUuid& id, Point origin);
    // Snaps the size and holds it to minimumSegmentSize … the room up to the
    // right or bottom edge. A segment closer to that edge than the minimum size
    // is moved in so that the minimum size still fits.
    void resizeSegment(const QUuid& id, Size size);
    // The name exactly as given.
    void renameSegment(const QUuid& id, const QString& name);

    // Segment id to the region its device shows: the wall's picture spread over
    // the bezel gaps, or the blend's picture folded into the overlaps. With two
    // segments of one id (only from a hand-edited file) the first keeps its entry.
    QHash<QUuid, Rect> displayRegions() const;
    // The canvas after compensation, rounded to whole pixels; none without size.
    std::optional<PixelSize> compensatedSize() const;
    // A wall's bezel gap in canvas pixels (also used for vertical seams); 0 for
    // other kinds, without an active bezel or without segments.
    double gapPixels() const;
    // seamOffsets with the same gap at every seam.
    static std::vector<double> gapOffsets(const std::vector<double>& starts, const std::vector<double>& ends, double gap);
    // How far each segment's start moves along one axis: by the largest
    // accumulated offset of the segments ending at or before it, plus
    // gap(j, i) where segment j ends exactly where segment i starts (within 1e-6).
    // starts and ends have one entry per segment.
    static std::vector<double> seamOffsets(const std::vector<double>& starts, const std::vector<double>& ends,
        const std::function<double(size_t j, size_t i)>& gap);

    // The segments touching the given one at that edge and sharing more than
    // 1e-6 along it, in segment order (corner contact is no neighbourhood).
    std::vector<OutputSegment> neighbors(const QUuid& id, SegmentEdge edge) const;
    // The blend overlap a segment really gets, each edge clamped to 0…0.5: a seam's
    // value is the one stored on the right (lower) segment's left (top) edge, and
    // an edge without neighbour never blends. Zero unless a projector blend.
    EdgeOverlap effectiveOverlap(const QUuid& id) const;
    // Sets the clamped value on that edge of the segment and on the opposite edge
    // of its neighbours there, so both sides of the seam stay in step.
    void setOverlap(double value, SegmentEdge edge, const QUuid& id);
    // Sets the value on every seam, on both sides.
    void setAllOverlaps(double value);
    // Gives a new blend its default curve and every seam without overlap the
    // default overlap; overlaps already set stay.
    void prepareProjectorBlend();
    // The brightness mask of a blended segment; none unless it really blends.
    std::optional<SoftEdgeMask> softEdgeMask(const QUuid& id) const;

    friend bool operator==(const OutputSurface&, const OutputSurface&) = default;

private:
    struct Layout {
        std::vector<Rect> regions; // parallel to segments
        Size scale{1.0, 1.0}; // how much the canvas grows (walls) or shrinks (blends)
    };
    Layout compensatedLayout() const;
    Layout overlapLayout() const;
    const OutputSegment* segment(const QUuid& id) const;
    OutputSegment* segment(const QUuid& id);
    bool hasNeighbor(const QUuid& id, SegmentEdge edge) const;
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
