#pragma once

#include "Foundation/Clamped.h"

#include <QString>
#include <QUuid>

#include <optional>
#include <variant>

namespace vorlane {
class JsonReader;
class JsonWriter;

// A loop group: the run of consecutive cues from the one with firstCueID to the
// one with lastCueID in cue-list order, and how the engine repeats it.
//
// Assigning mode or crossfade of an existing group clamps them to their ranges;
// construction and reading store values as given.
struct CueGroup {
    static constexpr double defaultCrossfade = 0.5;
    static constexpr ClosedRange<double> crossfadeRange{0.0, 5.0};
    static constexpr ClosedRange<qint64> repeatRange{1, 99};

    // The group repeats until its loop is ended.
    struct Loop {
        friend bool operator==(const Loop&, const Loop&) = default;
    };
    // The group is played this many times, then its last cue's follow action applies.
    struct RepeatCount {
        qint64 count = 1;
        friend bool operator==(const RepeatCount&, const RepeatCount&) = default;
    };
    using Mode = std::variant<Loop, RepeatCount>;

    // The mode field: assigning a repeat count holds it to repeatRange.
    class ModeField {
    public:
        ModeField() = default;
        ModeField(Mode raw) : m_value(raw) {} // NOLINT: stores raw by design
        ModeField& operator=(const Mode& mode);
        void setRaw(const Mode& raw) { m_value = raw; }
        const Mode& value() const { return m_value; }
        operator const Mode&() const { return m_value; } // NOLINT: reads as the plain value
        // The count of a repeatCount mode; none for a loop.
        std::optional<qint64> repeatCount() const;
        friend bool operator==(const ModeField&, const ModeField&) = default;

    private:
        Mode m_value = Loop{};
    };

    QUuid id;
    QString name;
    QUuid firstCueID;
    QUuid lastCueID;
    ModeField mode;
    Clamped<crossfadeRange.lower, crossfadeRange.upper> crossfade = defaultCrossfade; // seconds; 0 is a cut
    bool isCollapsed = false;
    bool isShuffled = false;

    // A group that covers no cues names itself as both bounds, an id that no cue
    // has; it stays in the list so that its settings survive.
    static CueGroup empty(const QUuid& id, const QString& name);
    CueGroup emptied() const;
    bool isEmpty() const { return firstCueID == id && lastCueID == id; }

    friend bool operator==(const CueGroup&, const CueGroup&) = default;
};

// "mode" is {"loop": {}} or {"repeatCount": {"_0": n}}. Only the four ids and
// names are required; nothing is clamped on reading.
void encode(JsonWriter& out, const CueGroup::Mode& mode);
CueGroup::Mode decodeCueGroupMode(const JsonReader& in);
void encode(JsonWriter& out, const CueGroup& group);
CueGroup decodeCueGroup(const JsonReader& in); // both decoders throw DecodingError

} // namespace vorlane
