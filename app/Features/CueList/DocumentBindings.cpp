/*
 * Connects cues, groups and media lengths to the project document. The bindings look their item up
 * by id on every read and write, so they keep working when the list is reordered. The length
 * functions first resolve a cue to its medium's file and then ask MediaLengths about that file.
 * MediaLengthFiles does the same for many cues, but remembers the file and the answers per medium.
 */
#include "Features/CueList/DocumentBindings.h"

#include <QUrl>

namespace vorlane {

namespace {

// The measured file of a medium: none where no length is wanted.
std::optional<QUrl> mediumLengthFile(
    const Medium* medium, const ProjectDocument& document, const std::optional<QString>& package)
{
    // Stills have no running length, so they get no file and are never asked about.
    if (!medium || Medium::isStill(medium->kind)) {
        return std::nullopt;
    }
    const std::optional<QString> path = document.media.url(*medium, package);
    if (!path) {
        return std::nullopt;
    }
    return QUrl::fromLocalFile(*path);
}

// The measured file of a cue: none where no length is wanted.
std::optional<QUrl> lengthFile(const Cue& cue, const ProjectDocument& document, const std::optional<QString>& package)
{
    if (!cue.mediumID) {
        return std::nullopt;
    }
    return mediumLengthFile(document.project.medium(*cue.mediumID), document, package);
}

std::optional<MediaLengthState> lengthFailure(const std::optional<QUrl>& file, const MediaLengths& lengths)
{
    if (!file) {
        return std::nullopt;
    }
    const MediaLengthState state = lengths.state(*file);
    // Only the two final failures are passed on; any other state gives none, so the caller does
    // not take it for a failure.
    if (state == MediaLengthState::unreadable || state == MediaLengthState::missing) {
        return state;
    }
    return std::nullopt;
}

} // namespace

Binding<Cue> cueBinding(const DocumentBinding& document, const QUuid& cueID)
{
    return Binding<Cue>{
        [document, cueID] {
            if (const Cue* cue = document.get().project.cue(cueID)) {
                return *cue;
            }
            // The cue may be deleted while a view still holds the binding; a read then gives a
            // blank cue with the same id.
            return Cue(cueID, QString(), std::nullopt, std::nullopt);
        },
        [document, cueID](const Cue& cue) {
            // The change is made in a copy and handed over with a single set(). If the id is gone,
            // set() is not called and the write is dropped.
            ProjectDocument current = document.get();
            for (Cue& item : current.project.cues) {
                if (item.id == cueID) {
                    item = cue;
                    document.set(std::move(current));
                    // `item` lies in the document that was just moved away, so the loop must end
                    // here. Only the first cue of a repeated id is changed.
                    return;
                }
            }
        },
    };
}

// Works as cueBinding() does: a blank group when the id is gone, and writes to a missing group are
// dropped.
Binding<CueGroup> groupBinding(const DocumentBinding& document, const QUuid& groupID)
{
    return Binding<CueGroup>{
        [document, groupID] {
            for (const CueGroup& group : document.get().project.groups) {
                if (group.id == groupID) {
                    return group;
                }
            }
            return CueGroup::empty(groupID, QString());
        },
        [document, groupID](const CueGroup& group) {
            ProjectDocument current = document.get();
            for (CueGroup& item : current.project.groups) {
                if (item.id == groupID) {
                    item = group;
                    document.set(std::move(current));
                    return;
                }
            }
        },
    };
}

std::optional<double> mediaLength(
    const Cue& cue, const ProjectDocument& document, const std::optional<QString>& package, MediaLengths& lengths)
{
    const std::optional<QUrl> file = lengthFile(cue, document, package);
    return file ? lengths.length(file) : std::nullopt;
}

std::optional<MediaLengthState> mediaLengthFailure(
    const Cue& cue, const ProjectDocument& document, const std::optional<QString>& package, const MediaLengths& lengths)
{
    return lengthFailure(lengthFile(cue, document, package), lengths);
}

// The table points into the media of `document`, which must therefore outlive this object and keep
// its media list unchanged.
MediaLengthFiles::MediaLengthFiles(const ProjectDocument& document, std::optional<QString> package)
    : m_document(document), m_package(std::move(package))
{
    m_media.reserve(qsizetype(document.project.media.size()));
    for (const Medium& medium : document.project.media) {
        if (!m_media.contains(medium.id)) { // the first of equal ids, as a lookup in the project finds
            m_media.emplace(medium.id, &medium);
        }
    }
}

MediaLengthFiles::Answers* MediaLengthFiles::answers(const Cue& cue)
{
    if (!cue.mediumID) {
        return nullptr;
    }
    auto found = m_answers.find(*cue.mediumID);
    if (found == m_answers.end()) {
        // An entry is made even when there is no file, so the path of each medium is resolved once
        // however many cues share it. The returned pointer leads into the hash, where a later
        // insertion can move it; it should be used before the next call.
        found = m_answers.emplace(
            *cue.mediumID, Answers{mediumLengthFile(m_media.value(*cue.mediumID), m_document, m_package), {}, {}});
    }
    return &*found;
}

std::optional<double> MediaLengthFiles::length(const Cue& cue, MediaLengths& lengths)
{
    Answers* known = answers(cue);
    if (!known || !known->file) {
        return std::nullopt;
    }
    // The outer optional says whether the question was asked, the inner one whether there was an
    // answer. An unknown length is thus remembered too, and one that becomes known later is seen
    // only by a new object.
    if (!known->length) {
        known->length = lengths.length(known->file);
    }
    return *known->length;
}

std::optional<MediaLengthState> MediaLengthFiles::failure(const Cue& cue, const MediaLengths& lengths)
{
    Answers* known = answers(cue);
    if (!known || !known->file) {
        return std::nullopt;
    }
    // Remembered in the same two layers as the length, so "no failure" also counts as an answer.
    if (!known->failure) {
        known->failure = lengthFailure(known->file, lengths);
    }
    return *known->failure;
}

} // namespace vorlane
