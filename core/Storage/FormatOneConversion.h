#pragma once

#include "Model/Layer.h"

#include <QByteArray>
#include <QString>
#include <QUuid>

#include <vector>

namespace vorlane {
class JsonReader;
class JsonWriter;

// One picture of a format-1 group: a medium with its layers, shown for a time.
struct V1Entry {
    QUuid id; // becomes the cue's id
    QUuid mediumID;
    std::vector<Layer> layers;
    double imageDuration = 5.0; // seconds

    friend bool operator==(const V1Entry&, const V1Entry&) = default;
};

// A named, looping run of entries of a format-1 project.
struct V1Group {
    QUuid id; // becomes the loop group's id
    QString name;
    std::vector<V1Entry> entries;
    double crossfade = 0.5; // seconds

    friend bool operator==(const V1Group&, const V1Group&) = default;
};

// All four keys are written; "id", "mediumID" and "name" are required on reading.
void encode(JsonWriter& out, const V1Entry& entry);
V1Entry decodeV1Entry(const JsonReader& in);
void encode(JsonWriter& out, const V1Group& group);
V1Group decodeV1Group(const JsonReader& in); // both decoders throw DecodingError

// Rebuilds a format-1 file as a current project file, written exactly as the
// project codec writes: every entry becomes a cue that moves on when its still
// time is up (numbered 1, 2, … across all groups), every group a loop group
// over its cues (its own id as both bounds when it has none), and one output
// "Ausgang 1" shows them all. Throws DecodingError, EncodingError.
QByteArray convertFormatOne(const QByteArray& formatOne);

} // namespace vorlane
