#pragma once

#include "Model/Cue.h"
#include "Model/CueGroup.h"
#include "Playback/MediaLengths.h"
#include "Storage/ProjectDocument.h"

#include <QHash>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <functional>
#include <optional>
#include <vector>

namespace vorlane {

// A two-way connection to a value kept elsewhere: reading asks the owner,
// writing hands the whole new value back to it.
template <class T>
struct Binding {
    std::function<T()> get;
    std::function<void(const T&)> set;
};

// The open document. Reading gives the document as it is now, without a copy
// (valid until the next write); writing replaces it as a whole.
struct DocumentBinding {
    std::function<const ProjectDocument&()> get;
    std::function<void(ProjectDocument)> set;
};

// The cue with the id. Reading a cue that is gone gives a placeholder with the
// id, an empty number and no medium or output; writing replaces the first cue
// with the id and writes the document back once, or writes nothing when no
// cue has it, so that an editor that outlives its cue changes nothing.
Binding<Cue> cueBinding(const DocumentBinding& document, const QUuid& cueID);
// The same for the first group with the id; its placeholder is an empty,
// endless, unnamed group with the default crossfade.
Binding<CueGroup> groupBinding(const DocumentBinding& document, const QUuid& groupID);

// The length of the cue's medium in seconds: none without a medium, for a
// still or a web page (they have no length of their own), and while the file
// is not measured yet. Asking starts the measuring of a file not seen before;
// lengthsChanged tells when to ask again.
std::optional<double> mediaLength(
    const Cue& cue, const ProjectDocument& document, const std::optional<QString>& package, MediaLengths& lengths);
// Why the length of the cue's medium will never come: unreadable or missing;
// none while it is known, being measured, or not wanted. Asks nothing.
std::optional<MediaLengthState> mediaLengthFailure(
    const Cue& cue, const ProjectDocument& document, const std::optional<QString>& package, const MediaLengths& lengths);

// The same two answers for many cues of one document at a time, as a list
// asks them: each medium's file is found, and each answer asked, once per
// medium rather than once per cue (a length check looks at the file on disk).
// Valid while the document is not written; for one pass over the cues.
class MediaLengthFiles {
public:
    MediaLengthFiles(const ProjectDocument& document, std::optional<QString> package);

    std::optional<double> length(const Cue& cue, MediaLengths& lengths);
    std::optional<MediaLengthState> failure(const Cue& cue, const MediaLengths& lengths);

private:
    struct Answers {
        std::optional<QUrl> file;
        std::optional<std::optional<double>> length; // none: not asked yet
        std::optional<std::optional<MediaLengthState>> failure;
    };
    Answers* answers(const Cue& cue);

    const ProjectDocument& m_document;
    std::optional<QString> m_package;
    QHash<QUuid, const Medium*> m_media;
    QHash<QUuid, Answers> m_answers;
};

} // namespace vorlane
