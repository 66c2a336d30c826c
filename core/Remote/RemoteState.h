#pragma once

#include "Foundation/Clock.h"

#include <QString>
#include <QUuid>
#include <QtGlobal>

#include <optional>
#include <vector>

namespace vorlane {
class CueEngine;
class CueTimetable;
class JsonReader;
class JsonWriter;

// What a paired tablet sees of the show: the playhead, every started cue with
// its timing, pause and black, the outputs, whether a loop can be ended, the
// next timed start and a notice about a skipped cue. A snapshot built afresh
// for every answer and compared with the last one pushed; it holds nothing of
// the engine. Equality is exact (dates to the last bit), although the JSON
// carries whole seconds only.
struct RemoteState {
    struct CueRef {
        QUuid id;
        QString number;
        QString title;
        friend bool operator==(const CueRef&, const CueRef&) = default;
    };
    struct RunningCue {
        CueRef cue;
        QString phase; // "running" or "waiting"
        // The timing of the cue's current timed step: its wait while waiting,
        // its run while running. Remaining at t: duration − ((pausedAt or t) −
        // startedAt), not below 0. None while loading or when the step has no
        // known length.
        std::optional<Instant> startedAt;
        std::optional<double> duration; // seconds
        std::optional<Instant> pausedAt;
        friend bool operator==(const RunningCue&, const RunningCue&) = default;
    };
    struct Output {
        QUuid id;
        QString name;
        bool isBlack = false; // black by itself; the global black is not folded in
        friend bool operator==(const Output&, const Output&) = default;
    };
    struct ScheduledStart {
        CueRef cue;
        Instant date = 0.0;
        friend bool operator==(const ScheduledStart&, const ScheduledStart&) = default;
    };

    qint64 apiVersion = 1; // RemoteAPI::version
    std::optional<CueRef> playhead;
    std::vector<RunningCue> running; // in cue-list order, not in the order of starting
    bool isPaused = false;
    bool isBlack = false; // all outputs
    std::vector<Output> outputs; // in the show's order
    bool canEndLoop = false;
    bool isTradeShowMode = false;
    std::optional<ScheduledStart> nextScheduledStart;
    std::optional<QString> notice; // German; a missing medium wins over a skipped control cue

    // The state of the engine's loaded show now. A loading web page counts as
    // waiting and shows no timing. Started cues, the playhead, the timed start
    // and the notice are left out when their cue is not in the show.
    static RemoteState of(const CueEngine& engine, const CueTimetable* timetable, bool isTradeShowMode);

    friend bool operator==(const RemoteState&, const RemoteState&) = default;
};

// Keys as the field names; dates as RemoteAPI::dateText; absent fields left out.
void encode(JsonWriter& out, const RemoteState& state);
void encode(JsonWriter& out, const RemoteState::CueRef& cue);
void encode(JsonWriter& out, const RemoteState::RunningCue& cue);
void encode(JsonWriter& out, const RemoteState::Output& output);
void encode(JsonWriter& out, const RemoteState::ScheduledStart& start);
// Every field without a default required; optional ones may be missing or null.
RemoteState decodeRemoteState(const JsonReader& in); // throws DecodingError

} // namespace vorlane
