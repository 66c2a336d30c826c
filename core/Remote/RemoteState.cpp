/*
 * Takes a snapshot of the engine for the tablet and carries it to JSON and back. RemoteState::of
 * resolves each cue id against the loaded show and copies what it needs, so the result stays valid
 * when the engine moves on. The encode overloads and the decode helpers mirror each other key by
 * key: a key changed on one side must change on the other. Timing is passed on as start, duration
 * and pause, and the remaining time is left to whoever reads the snapshot.
 */
#include "Remote/RemoteState.h"

#include "Foundation/Json.h"
#include "Foundation/Tr.h"
#include "Playback/CueEngine.h"
#include "Playback/CueTimetable.h"
#include "Remote/RemoteAPI.h"

namespace vorlane {

namespace {

RemoteState::CueRef reference(const ShowCue& cue)
{
    return RemoteState::CueRef{cue.id, cue.number, cue.title};
}

// No id and an id whose cue is not in the show both give nothing, so callers need not tell the two
// apart.
std::optional<RemoteState::CueRef> reference(const CueShow& show, const std::optional<QUuid>& cueID)
{
    if (!cueID) {
        return std::nullopt;
    }
    if (const auto index = show.index(*cueID)) {
        return reference(show.cues[static_cast<size_t>(*index)]);
    }
    return std::nullopt;
}

RemoteState::RunningCue runningCue(const ShowCue& cue, const RunningCue& entry)
{
    // Starts out as waiting with no timing; phases other than running keep that text.
    RemoteState::RunningCue result{reference(cue), QStringLiteral("waiting"), {}, {}, {}};
    if (entry.phase == CuePhase::running) {
        result.phase = QStringLiteral("running");
    }
    // A loading page is timed by its load limit, which says nothing about the
    // cue: the tablet shows it as waiting, without a countdown.
    if (entry.phase != CuePhase::loading && entry.progress) {
        // The three values belong together: started at 100 with duration 30 and paused at 110
        // leaves 20, however late the tablet reads it.
        result.startedAt = entry.progress->startedAt;
        result.duration = entry.progress->duration;
        result.pausedAt = entry.progress->pausedAt;
    }
    return result;
}

// At most one notice is given. An id whose cue is not in the show falls through to the next check
// instead of ending the search.
std::optional<QString> noticeText(const CueEngine& engine)
{
    if (const auto cue = reference(engine.show(), engine.missingCueID())) {
        return vtr("Cue %1: Medium fehlt").arg(cue->number);
    }
    if (const auto cue = reference(engine.show(), engine.inactiveTargetCueID())) {
        return vtr("Cue %1: Ziel läuft nicht, übersprungen").arg(cue->number);
    }
    return std::nullopt;
}

std::optional<Instant> optionalDate(const JsonReader& in, QAnyStringView key)
{
    if (const auto member = in.optional(key)) {
        return RemoteAPI::date(*member);
    }
    return std::nullopt;
}

RemoteState::CueRef decodeCueRef(const JsonReader& in)
{
    return RemoteState::CueRef{in.uuid("id"), in.string("number"), in.string("title")};
}

RemoteState::RunningCue decodeRunningCue(const JsonReader& in)
{
    // The initialisers are positional and must follow the field order of the struct. startedAt and
    // pausedAt share a type, so swapping them would still compile.
    return RemoteState::RunningCue{in.object("cue", decodeCueRef), in.string("phase"), optionalDate(in, "startedAt"),
        in.optionalNumber("duration"), optionalDate(in, "pausedAt")};
}

RemoteState::Output decodeOutput(const JsonReader& in)
{
    return RemoteState::Output{in.uuid("id"), in.string("name"), in.boolean("isBlack")};
}

RemoteState::ScheduledStart decodeScheduledStart(const JsonReader& in)
{
    return RemoteState::ScheduledStart{in.object("cue", decodeCueRef), RemoteAPI::date(in["date"])};
}

} // namespace

RemoteState RemoteState::of(const CueEngine& engine, const CueTimetable* timetable, bool isTradeShowMode)
{
    const CueShow& show = engine.show();
    RemoteState state;
    state.playhead = reference(show, engine.playheadID());

    const CueEngine::RunningCues& started = engine.running();
    if (!started.empty()) {
        // Walks the show and looks each cue up among the started ones, which yields cue-list order
        // and drops entries without a cue. With cues 1, 2, 3 and the starts 3, then 1, the list is
        // 1, 3.
        for (const ShowCue& cue : show.cues) {
            if (const auto found = started.find(cue.id); found != started.end()) {
                state.running.push_back(runningCue(cue, found->second));
            }
        }
    }

    state.isPaused = engine.isPaused();
    state.isBlack = engine.isBlack();
    state.outputs.reserve(show.outputs.size());
    for (const OutputDefinition& output : show.outputs) {
        state.outputs.push_back(Output{output.id, output.name, engine.blackOutputIDs().contains(output.id)});
    }
    // One loop that can be ended is enough; which one is not passed on.
    state.canEndLoop = !engine.loopTargets().empty();
    state.isTradeShowMode = isTradeShowMode;

    // Without a timetable there is no next start. Only the earliest answer is asked for: if its
    // cue is not in the show, no later start is tried.
    if (timetable) {
        if (const auto next = timetable->nextStart()) {
            if (auto cue = reference(show, next->cueID)) {
                state.nextScheduledStart = ScheduledStart{std::move(*cue), next->date};
            }
        }
    }
    state.notice = noticeText(engine);
    return state;
}

void encode(JsonWriter& out, const RemoteState& state)
{
    out.set("apiVersion", state.apiVersion);
    out.set("playhead", state.playhead);
    out.set("running", state.running);
    out.set("isPaused", state.isPaused);
    out.set("isBlack", state.isBlack);
    out.set("outputs", state.outputs);
    out.set("canEndLoop", state.canEndLoop);
    out.set("isTradeShowMode", state.isTradeShowMode);
    out.set("nextScheduledStart", state.nextScheduledStart);
    out.set("notice", state.notice);
}

void encode(JsonWriter& out, const RemoteState::CueRef& cue)
{
    out.set("id", cue.id);
    out.set("number", cue.number);
    out.set("title", cue.title);
}

void encode(JsonWriter& out, const RemoteState::RunningCue& cue)
{
    out.set("cue", cue.cue);
    out.set("phase", cue.phase);
    // setDate is handed a plain Instant, so the empty case has to be caught here; duration goes to
    // set as an optional.
    if (cue.startedAt) {
        RemoteAPI::setDate(out, "startedAt", *cue.startedAt);
    }
    out.set("duration", cue.duration);
    if (cue.pausedAt) {
        RemoteAPI::setDate(out, "pausedAt", *cue.pausedAt);
    }
}

void encode(JsonWriter& out, const RemoteState::Output& output)
{
    out.set("id", output.id);
    out.set("name", output.name);
    out.set("isBlack", output.isBlack);
}

void encode(JsonWriter& out, const RemoteState::ScheduledStart& start)
{
    out.set("cue", start.cue);
    RemoteAPI::setDate(out, "date", start.date);
}

// Reads the keys encode writes. As dates lose their fractions on the way, a decoded state need not
// equal the one that was encoded.
RemoteState decodeRemoteState(const JsonReader& in)
{
    RemoteState state;
    state.apiVersion = in.integer("apiVersion");
    state.playhead = in.optionalObject("playhead", decodeCueRef);
    state.running = in.array("running", decodeRunningCue);
    state.isPaused = in.boolean("isPaused");
    state.isBlack = in.boolean("isBlack");
    state.outputs = in.array("outputs", decodeOutput);
    state.canEndLoop = in.boolean("canEndLoop");
    state.isTradeShowMode = in.boolean("isTradeShowMode");
    state.nextScheduledStart = in.optionalObject("nextScheduledStart", decodeScheduledStart);
    state.notice = in.optionalString("notice");
    return state;
}

} // namespace vorlane
