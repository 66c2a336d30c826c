/*
 * Turns a project into the show the engine plays. compileShow builds one Compiler, whose
 * constructor resolves the media and indexes the cue positions, then has it convert the cues in
 * project order and after them the groups. Cues that share a medium share one cached entry, filled
 * on first use, which also keeps the file's length once that was asked for. The compiler holds
 * references to the caller's project, store, package and length function, so it must not outlive
 * the compileShow call that made it.
 */
#include "Playback/ShowCompiler.h"

#include "Foundation/Tr.h"
#include "Model/CuePositions.h"
#include "Model/CueTitles.h"

#include <QHash>

namespace vorlane {
namespace {

// Everything a cue is resolved against, found once per compile. Every medium
// is resolved at most once however many cues show it. The title lookup refers
// to the compiler itself, which therefore stays where it was made.
class Compiler {
public:
    Compiler(const Project& project, const MediaStore& media, const std::optional<QString>& package, const MediaFileLength& mediaLength);
    Compiler(const Compiler&) = delete;
    Compiler& operator=(const Compiler&) = delete;

    ShowCue showCue(const Cue& cue, const std::optional<QUuid>& primaryOutputID);
    std::optional<ShowGroup> showGroup(const CueGroup& group) const;

private:
    // Resolved once per medium; every cue that plays it shares the value.
    struct Playable {
        std::optional<SharedValue<PlayableMedium>> item;
        std::optional<double> length;
        // Tells a length that was asked for and is unknown from one not yet asked for, so that the
        // next cue with the same medium does not ask again.
        bool isLengthAsked = false;
    };

    QString displayTitle(const Cue& cue, const Medium* medium) const;
    Playable& playable(const Medium& medium);
    std::optional<double> length(Playable& playable);

    const Project& m_project;
    const MediaStore& m_media;
    const std::optional<QString>& m_package;
    const MediaFileLength& m_mediaLength;
    CuePositions m_positions;
    MediaStore::Resolved m_resolved;
    QHash<QUuid, Playable> m_playables;
    TitleLookup m_titles;
};

Compiler::Compiler(const Project& project, const MediaStore& media, const std::optional<QString>& package,
                   const MediaFileLength& mediaLength)
    : m_project(project)
    , m_media(media)
    , m_package(package)
    , m_mediaLength(mediaLength)
    , m_positions(project)
    , m_resolved(media.resolve(project, package))
{
    // The lookups run only when a title is built, and they read m_positions and m_resolved through
    // this.
    m_titles = TitleLookup{
        [this](const QUuid& id) -> const Cue* {
            const auto index = m_positions.index(id);
            return index ? &m_project.cues[*index] : nullptr;
        },
        [this](const QUuid& id) -> const Medium* {
            const MediaStore::Resolved::Entry* entry = m_resolved.find(id);
            return entry ? entry->medium : nullptr;
        },
        [this](const QUuid& id) { return m_project.output(id); },
    };
}

QString Compiler::displayTitle(const Cue& cue, const Medium* medium) const
{
    // The cue's own name wins, then its action's title, then the medium's name, so a cue with both
    // an action and a medium is titled by the action.
    if (!cue.name.isEmpty()) {
        return cue.name;
    }
    if (cue.action) {
        return title(m_titles, *cue.action);
    }
    if (medium) {
        return medium->displayName;
    }
    return vtr("Steuer-Cue");
}

// The reference points into the hash, where a later insert may move the entries: finish with it
// before asking for another medium.
Compiler::Playable& Compiler::playable(const Medium& medium)
{
    const auto cached = m_playables.find(medium.id);
    if (cached != m_playables.end()) {
        return *cached;
    }
    std::optional<PlayableMedium> item;
    // A web page gets its item from the store; other kinds need a file in the resolved table.
    // Without one the item stays empty and showCue reports the cue as missing.
    if (medium.kind == Medium::Kind::web) {
        item = m_media.playable(medium, m_package);
    } else if (const MediaStore::Resolved::Entry* entry = m_resolved.find(medium.id); entry && entry->file) {
        item = PlayableMedium{medium, *entry->file, std::nullopt, std::nullopt};
    }
    if (item && medium.web && medium.web->fallbackImageID) {
        // A fallback image the table does not know leaves the page playable, just without that
        // image.
        if (const MediaStore::Resolved::Entry* fallback = m_resolved.find(*medium.web->fallbackImageID)) {
            item->fallbackImageURL = fallback->file;
        }
    }
    // A result without an item is cached too, so an unplayable medium is also worked out only
    // once.
    Playable result;
    if (item) {
        result.item = std::move(*item);
    }
    return *m_playables.insert(medium.id, std::move(result));
}

// Needs an entry whose item is set, because it reads the item's url; showCue returns early for the
// others. Without a length function the length stays unknown.
std::optional<double> Compiler::length(Playable& playable)
{
    if (!playable.isLengthAsked && m_mediaLength) {
        playable.length = m_mediaLength((*playable.item)->url);
        playable.isLengthAsked = true;
    }
    return playable.length;
}

ShowCue Compiler::showCue(const Cue& cue, const std::optional<QUuid>& primaryOutputID)
{
    // An id the table does not know leaves medium null, and the cue ends up missing further down,
    // though still with a title.
    const MediaStore::Resolved::Entry* entry = cue.mediumID ? m_resolved.find(*cue.mediumID) : nullptr;
    const Medium* medium = entry ? entry->medium : nullptr;

    ShowCue show;
    show.id = cue.id;
    show.content = ShowCue::Control{};
    show.number = cue.number;
    show.title = displayTitle(cue, medium);
    show.wait = cue.wait;
    show.duration = 0.0;
    show.endsWithMedia = false;
    show.followAction = cue.followAction;
    show.postWait = cue.postWait;
    show.action = cue.action;
    show.schedule = cue.schedule;
    show.blendIn = cue.blendIn;
    show.blendOut = cue.blendOut;
    show.audio = cue.audioLevel();
    show.scaling = cue.scaling;
    show.inPoint = cue.inPoint;
    show.outPoint = cue.outPoint;

    if (!cue.mediumID) {
        show.duration = cue.action ? cue.action->duration() : 0.0;
        return show;
    }
    Playable* resolved = medium ? &playable(*medium) : nullptr;
    if (!resolved || !resolved->item) {
        // The values set above stay as they are for a missing cue: a duration of 0 and no end with
        // its medium.
        show.content = ShowCue::Missing{};
        return show;
    }
    const bool isStill = Medium::isStill(medium->kind);
    // A sound gets no output. Other kinds without an output of their own take the primary one,
    // which is itself none in a project without outputs.
    if (medium->kind != Medium::Kind::audio) {
        show.outputID = cue.outputID ? cue.outputID : primaryOutputID;
    }
    // Neither a still's length nor a control cue's depends on the file.
    show.duration = Project::duration(cue, medium, isStill || cue.action ? std::nullopt : length(*resolved));
    // An out point ends the cue by its duration instead, and a still has no end of its own to wait
    // for.
    show.endsWithMedia = !cue.outPoint && !isStill;
    show.content = ShowCue::Media{*resolved->item, MediaStore::renderLayers(cue.layers, m_resolved)};
    return show;
}

std::optional<ShowGroup> Compiler::showGroup(const CueGroup& group) const
{
    const std::optional<CueRange> range = m_positions.range(group);
    if (!range) {
        return std::nullopt;
    }
    // Both bounds are inclusive indices: a group from the third to the fifth cue gives 2 and 4.
    return ShowGroup{group.id,
        ShowGroup::Range{static_cast<qsizetype>(range->first), static_cast<qsizetype>(range->last)}, group.mode.value(),
        group.crossfade, group.isShuffled};
}

} // namespace

CueShow compileShow(const Project& project, const MediaStore& media, const std::optional<QString>& package,
                    const MediaFileLength& mediaLength)
{
    Compiler compiler(project, media, package, mediaLength);
    CueShow show;
    // Set before the cues are converted, since those without an output of their own take this one.
    if (!project.outputs.empty()) {
        show.primaryOutputID = project.outputs.front().id;
    }
    show.cues.reserve(project.cues.size());
    // One show cue per project cue, missing ones included, keeps the indices equal to the
    // project's, which the group ranges rely on.
    for (const Cue& cue : project.cues) {
        show.cues.push_back(compiler.showCue(cue, show.primaryOutputID));
    }
    for (const CueGroup& group : project.groups) {
        if (std::optional<ShowGroup> compiled = compiler.showGroup(group)) {
            show.groups.push_back(std::move(*compiled));
        }
    }
    show.outputs = project.outputs;
    return show;
}

} // namespace vorlane
