#pragma once

#include "Model/OutputSurface.h"

#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

namespace vorlane {
class JsonReader;
class JsonWriter;

// One output of a project: a named picture destination spread over its display
// devices. Cues name it by id.
struct OutputDefinition {
    QUuid id;
    QString name;
    OutputSurface surface; // never absent: by default one device whose segment has the output's id

    // Without a surface the output gets its default surface; a given one is kept as it is.
    OutputDefinition(const QUuid& id, QString name, std::optional<OutputSurface> surface = std::nullopt);

    // A new output with a fresh id named "Ausgang n", on its default surface.
    static OutputDefinition numbered(qint64 n);

    // The surface equals the default surface of this id (so a segment name or a
    // stored calibration already makes it false). Such an output is written
    // without its surface.
    bool hasDefaultSurface() const;
    // The first segment; a default full segment with the output's id when the
    // surface has none.
    OutputSegment primarySegment() const;
    // The surface's segments, or the primary segment alone when it has none.
    std::vector<OutputSegment> segments() const;
    // segments() with each region replaced by the region its device shows.
    std::vector<OutputSegment> displaySegments() const;

    // Stores a pin for one device of one segment (none: the primary segment); an
    // id that names no segment changes nothing.
    void setCornerPin(const CornerPin& pin, const ScreenIdentity& device, const std::optional<QUuid>& segment);
    // Copies one device's pin to another device on the primary segment.
    void copyCalibration(const ScreenIdentity& source, const ScreenIdentity& target);

    friend bool operator==(const OutputDefinition&, const OutputDefinition&) = default;

private:
    template <class Change>
    void updateSegment(const std::optional<QUuid>& segmentID, Change&& change);
};

// "surface" is left out while it is the default; an absent surface, or one read
// with no segments, becomes the default surface of the output's id.
void encode(JsonWriter& out, const OutputDefinition& output);
OutputDefinition decodeOutputDefinition(const JsonReader& in); // throws DecodingError

} // namespace vorlane
