#pragma once

#include "Foundation/Clamped.h"

#include <QUuid>

#include <optional>
#include <variant>

namespace vorlane {
class JsonReader;
class JsonWriter;

// Fades one cue's sound level and/or picture opacity, optionally stopping it
// afterwards. Ranges are clamped on assignment, never by construction or reading.
struct FadeAction {
    static constexpr ClosedRange<double> durationRange{0.0, 60.0};

    std::optional<QUuid> targetCueID;
    OptionalClamped<0.0, 1.0> volume = 0.3; // none leaves the sound level alone
    OptionalClamped<0.0, 1.0> opacity; // none leaves the picture alone; 0 is black
    Clamped<durationRange.lower, durationRange.upper> duration = 3.0;
    bool stopsTarget = false;

    friend bool operator==(const FadeAction&, const FadeAction&) = default;
};

// Stops one cue or everything on one output, fading picture and sound out.
struct StopAction {
    struct Cue {
        QUuid id;
        friend bool operator==(const Cue&, const Cue&) = default;
    };
    struct Output {
        QUuid id;
        friend bool operator==(const Output&, const Output&) = default;
    };
    using Target = std::variant<Cue, Output>;

    std::optional<Target> target;
    Clamped<0.0, 60.0> fadeOut = 1.0;

    friend bool operator==(const StopAction&, const StopAction&) = default;
};

// The work of a control cue.
struct CueAction {
    std::variant<FadeAction, StopAction> payload;

    const FadeAction* fade() const { return std::get_if<FadeAction>(&payload); }
    const StopAction* stop() const { return std::get_if<StopAction>(&payload); }
    FadeAction* fade() { return std::get_if<FadeAction>(&payload); }
    StopAction* stop() { return std::get_if<StopAction>(&payload); }

    // The fade time, or the stop's fade-out: the length of a control cue.
    double duration() const;
    // The fade's target, or the stopped cue; none for an output or no target.
    std::optional<QUuid> targetCueID() const;

    friend bool operator==(const CueAction&, const CueAction&) = default;
};

void encode(JsonWriter& out, const FadeAction& action);
FadeAction decodeFadeAction(const JsonReader& in);
void encode(JsonWriter& out, const StopAction::Target& target);
StopAction::Target decodeStopTarget(const JsonReader& in);
void encode(JsonWriter& out, const StopAction& action);
StopAction decodeStopAction(const JsonReader& in);
void encode(JsonWriter& out, const CueAction& action);
CueAction decodeCueAction(const JsonReader& in); // all decoders throw DecodingError

} // namespace vorlane
