/*
 * Records each call for later comparison and tracks which cues have a sound playing. An entry in
 * m_endActions means playing: play sets it, stop and finish remove it, while updates and pauses
 * leave it alone. log turns the recorded calls into text and changes nothing.
 */
#include "support/RecordingAudioOutput.h"

#include <utility>

namespace vorlane::test {

void RecordingAudioOutput::play(const AudioCuePlayback& playback, std::function<void(MediaEnd)> onEnd)
{
    // The call keeps its own copy of the end action, which outlives stop and finish, so a test can
    // still invoke it as a stale end.
    m_calls.push_back(Call{Kind::play, playback.cueID, playback, std::nullopt, 0.0, false, onEnd});
    // Playing a cue again replaces the earlier action, so finish reports to the latest sound only.
    m_endActions[playback.cueID] = std::move(onEnd);
}

void RecordingAudioOutput::update(const QUuid& cueID, const PlaybackSettings& playback)
{
    m_calls.push_back(Call{Kind::update, cueID, std::nullopt, playback});
}

void RecordingAudioOutput::stop(const QUuid& cueID, double fadeOut)
{
    m_calls.push_back(Call{Kind::stop, cueID, std::nullopt, std::nullopt, fadeOut});
    // Dropped without being called: a stopped sound reports no end.
    m_endActions.erase(cueID);
}

void RecordingAudioOutput::setPaused(bool paused)
{
    m_calls.push_back(Call{Kind::pauseAll, std::nullopt, std::nullopt, std::nullopt, 0.0, paused});
}

void RecordingAudioOutput::setPaused(bool paused, const QUuid& cueID)
{
    m_calls.push_back(Call{Kind::pauseCue, cueID, std::nullopt, std::nullopt, 0.0, paused});
}

QStringList RecordingAudioOutput::log(const std::map<QUuid, QString>& names) const
{
    const auto name = [&names](const std::optional<QUuid>& id) {
        if (!id) {
            return QString();
        }
        const auto found = names.find(*id);
        // A cue missing from the names appears as its id in upper case.
        return found != names.end() ? found->second : id->toString(QUuid::WithoutBraces).toUpper();
    };
    QStringList lines;
    for (const Call& call : m_calls) {
        switch (call.kind) {
        case Kind::play:
            // Only play calls carry a playback, so it may be dereferenced in this case alone.
            lines.append(QStringLiteral("play %1 %2").arg(name(call.cueID)).arg(call.playback->step));
            break;
        case Kind::update:
            lines.append(QStringLiteral("update %1").arg(name(call.cueID)));
            break;
        case Kind::stop:
            lines.append(QStringLiteral("stop %1 %2").arg(name(call.cueID)).arg(call.fadeOut));
            break;
        case Kind::pauseAll:
            lines.append(call.paused ? QStringLiteral("pause all") : QStringLiteral("resume all"));
            break;
        case Kind::pauseCue:
            lines.append((call.paused ? QStringLiteral("pause %1") : QStringLiteral("resume %1")).arg(name(call.cueID)));
            break;
        }
    }
    return lines;
}

bool RecordingAudioOutput::finish(const QUuid& cueID, MediaEnd end)
{
    const auto found = m_endActions.find(cueID);
    if (found == m_endActions.end()) {
        return false;
    }
    const std::function<void(MediaEnd)> action = std::move(found->second);
    // Erased before the action runs, so that an action which plays the same cue again keeps its
    // new entry.
    m_endActions.erase(found);
    if (action) {
        action(end);
    }
    return true;
}

} // namespace vorlane::test
