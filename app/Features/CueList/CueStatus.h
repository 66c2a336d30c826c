#pragma once

#include <QColor>
#include <QString>

#include <array>

namespace vorlane {

// The playback status a cue row shows. The panel decides it: a missing medium
// or target first, then the running states, then the playhead.
enum class CueStatus { running, paused, playhead, waiting, loading, missing };

inline constexpr std::array<CueStatus, 6> allCueStatuses = {CueStatus::running, CueStatus::paused,
    CueStatus::playhead, CueStatus::waiting, CueStatus::loading, CueStatus::missing};

// The symbol name ("play.fill"), its theme colour and its German help text.
QString symbolName(CueStatus status);
const QColor& color(CueStatus status);
QString help(CueStatus status);

} // namespace vorlane
