#pragma once

#include "Remote/RemoteAPI.h"
#include "Remote/RemoteState.h"

#include <QString>

#include <optional>
#include <ostream>
#include <string>

namespace vorlane {

// Remote states in failure messages. Started cues show their times in full:
// the JSON text carries whole seconds only.
inline void PrintTo(const RemoteState::RunningCue& cue, std::ostream* out)
{
    const auto time = [](const std::optional<double>& value) {
        return value ? QString::number(*value, 'f', 3).toStdString() : std::string("none");
    };
    *out << cue.cue.number.toStdString() << ' ' << cue.phase.toStdString() << " started " << time(cue.startedAt)
         << " for " << time(cue.duration) << " paused " << time(cue.pausedAt);
}

inline void PrintTo(const RemoteState& state, std::ostream* out)
{
    *out << RemoteAPI::encoded(state).value_or("<not encodable>").toStdString();
}

} // namespace vorlane
