/*
 * Keeps an output's surface and gives access to its segments, including when the segment list is
 * empty. Reads go through primarySegment and segments, which supply a full-region segment under
 * the output's own id in that case. Edits go through updateSegment, which stores that segment once
 * it has been changed. Encoding leaves out a default surface, and the constructor puts it back on
 * decoding.
 */
#include "Model/OutputDefinition.h"

#include "Foundation/Json.h"
#include "Foundation/Tr.h"

namespace vorlane {

OutputDefinition::OutputDefinition(const QUuid& id, QString name, std::optional<OutputSurface> surface)
    : id(id)
    , name(std::move(name))
    , surface(surface ? std::move(*surface) : OutputSurface::single(id))
{
}

OutputDefinition OutputDefinition::numbered(qint64 n)
{
    return OutputDefinition(QUuid::createUuid(), vtr("Ausgang %1").arg(n));
}

// Compares with a freshly built single surface, so a calibration or any other compared change
// makes the surface count as its own.
bool OutputDefinition::hasDefaultSurface() const
{
    return surface == OutputSurface::single(id);
}

OutputSegment OutputDefinition::primarySegment() const
{
    if (!surface.segments.empty()) {
        return surface.segments.front();
    }
    return OutputSegment{id, QString(), OutputSegment::fullRegion, {}, std::nullopt};
}

std::vector<OutputSegment> OutputDefinition::segments() const
{
    if (!surface.segments.empty()) {
        return surface.segments;
    }
    return {primarySegment()};
}

std::vector<OutputSegment> OutputDefinition::displaySegments() const
{
    const QHash<QUuid, Rect> regions = surface.displayRegions();
    std::vector<OutputSegment> result = segments();
    // These are copies with the region swapped for display; the stored regions stay as they are. A
    // segment missing from the map keeps its own region.
    for (OutputSegment& segment : result) {
        if (const auto found = regions.constFind(segment.id); found != regions.cend()) {
            segment.region = *found;
        }
    }
    return result;
}

template <class Change>
void OutputDefinition::updateSegment(const std::optional<QUuid>& segmentID, Change&& change)
{
    if (segmentID) {
        for (OutputSegment& segment : surface.segments) {
            if (segment.id == *segmentID) {
                change(segment);
                return;
            }
        }
    }
    // Reached without an id, or with an id no stored segment has. Without an id the first segment
    // is meant. An unmatched id is accepted only if it is that of the supplied segment, which
    // happens when the list is empty and the output's id was passed; otherwise nothing changes.
    OutputSegment primary = primarySegment();
    if (segmentID && *segmentID != primary.id) {
        return;
    }
    change(primary);
    // With an empty list the edited copy becomes the first stored segment; without this step the
    // change would be lost.
    if (surface.segments.empty()) {
        surface.segments.push_back(std::move(primary));
    } else {
        surface.segments.front() = std::move(primary);
    }
}

void OutputDefinition::setCornerPin(const CornerPin& pin, const ScreenIdentity& device, const std::optional<QUuid>& segment)
{
    updateSegment(segment, [&](OutputSegment& target) { target.setCornerPin(pin, device); });
}

void OutputDefinition::copyCalibration(const ScreenIdentity& source, const ScreenIdentity& target)
{
    // No id is passed, so only the primary segment receives the copied calibration.
    updateSegment(std::nullopt, [&](OutputSegment& segment) { segment.copyCalibration(source, target); });
}

void encode(JsonWriter& out, const OutputDefinition& output)
{
    out.set("id", output.id);
    out.set("name", output.name);
    if (!output.hasDefaultSurface()) {
        out.set("surface", output.surface);
    }
}

OutputDefinition decodeOutputDefinition(const JsonReader& in)
{
    const QUuid id = in.uuid("id");
    QString name = in.string("name");
    std::optional<OutputSurface> surface = in.optionalObject("surface", decodeOutputSurface);
    // A surface without segments is treated like a missing one, so the constructor replaces it
    // with the single surface for this id.
    if (surface && surface->segments.empty()) {
        surface.reset();
    }
    return OutputDefinition(id, std::move(name), std::move(surface));
}

} // namespace vorlane
