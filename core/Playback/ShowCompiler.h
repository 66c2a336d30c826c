#pragma once

#include "Model/Project.h"
#include "Playback/CueShow.h"
#include "Storage/MediaStore.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace vorlane {

// The length in seconds the application knows for a media file; none while
// it is not known.
using MediaFileLength = std::function<std::optional<double>(const QUrl& file)>;

// The show the engine plays, built from the document's project: every cue
// resolved against the media store (package absent for a document never saved)
// with its title, output, length and end rule, every loop group as its range
// of cue indices. Never fails and touches no files: an unknown or unplayable
// medium gives a missing cue, a group whose bounds do not resolve is left out.
// Cues and media are found through id tables, so compiling stays linear in the
// size of the project.
CueShow compileShow(const Project& project, const MediaStore& media, const std::optional<QString>& package,
                    const MediaFileLength& mediaLength);

} // namespace vorlane
