/*
 * Looks up, checks and edits a project's media, cues, groups and outputs, which refer to each
 * other by id. Lookups are linear and the first match wins. A group stores only the ids of its end
 * cues, so cueRange turns them into positions, and groupContaining and removeCues build on that.
 * hasMissingTarget and validationIssues report dangling references without repairing them. Loading
 * starts from a default project and replaces what the file holds.
 */
#include "Model/Project.h"

#include "Foundation/Json.h"
#include "Foundation/JsonParallel.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace vorlane {

namespace {

// The whole text read as a number, rounded down; none when the text is not a
// number from its first to its last character, or the number is not finite
// or lies outside the 64-bit range. Whole numbers are read exactly, also
// beyond the 53 bits a double holds.
std::optional<qint64> wholeNumberPart(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar c : text) {
        // A non-ASCII character rejects the whole text; narrowing it to one byte could turn it
        // into a different, valid character.
        if (c.unicode() > 0x7F) {
            return std::nullopt;
        }
        bytes.append(static_cast<char>(c.unicode()));
    }
    const char* begin = bytes.constData();
    const char* const end = begin + bytes.size();
    if (begin == end) {
        return std::nullopt;
    }
    // from_chars takes no leading plus, so it is stepped over here; the inner test keeps "+-5"
    // from being read as -5.
    if (*begin == '+') {
        ++begin;
        if (begin == end || *begin == '-') {
            return std::nullopt;
        }
    }
    qint64 integer = 0;
    // Only a match up to the last character counts. "12" ends here, while "12.7" stops at the
    // point and goes on to the double, which is floored to 12.
    if (const auto [stop, error] = std::from_chars(begin, end, integer); error == std::errc() && stop == end) {
        return integer;
    }
    double value = 0.0;
    const auto [stop, error] = std::from_chars(begin, end, value, std::chars_format::general);
    // from_chars also reads "inf" and "nan" as numbers, hence the separate test for finite values.
    if (error != std::errc() || stop != end || !std::isfinite(value)) {
        return std::nullopt;
    }
    // Rounding goes towards minus infinity, so "-0.5" gives -1.
    const double floored = std::floor(value);
    constexpr double limit = 9223372036854775808.0; // 2^63
    // The upper bound is exclusive because 2^63 is one more than the largest qint64, and casting a
    // value outside the range is undefined.
    if (!(floored >= -limit && floored < limit)) {
        return std::nullopt;
    }
    return static_cast<qint64>(floored);
}

} // namespace

Project::Project()
    : outputs{OutputDefinition::numbered(1)}
{
}

const Medium* Project::medium(const QUuid& id) const
{
    const auto found = std::find_if(media.begin(), media.end(), [&](const Medium& item) { return item.id == id; });
    // The pointer leads into media and must not be kept across a change to that list; the same
    // goes for cue and output.
    return found == media.end() ? nullptr : &*found;
}

const Cue* Project::cue(const QUuid& id) const
{
    const auto index = cueIndex(id);
    return index ? &cues[*index] : nullptr;
}

std::optional<std::size_t> Project::cueIndex(const QUuid& id) const
{
    for (std::size_t index = 0; index < cues.size(); ++index) {
        if (cues[index].id == id) {
            return index;
        }
    }
    return std::nullopt;
}

const OutputDefinition* Project::output(const QUuid& id) const
{
    const auto found
        = std::find_if(outputs.begin(), outputs.end(), [&](const OutputDefinition& item) { return item.id == id; });
    return found == outputs.end() ? nullptr : &*found;
}

std::optional<CueRange> Project::cueRange(const CueGroup& group) const
{
    if (group.isEmpty()) {
        return std::nullopt;
    }
    const auto first = cueIndex(group.firstCueID);
    const auto last = cueIndex(group.lastCueID);
    // Both ends belong to the range, so a group of one cue has equal positions and is valid.
    if (!first || !last || *last < *first) {
        return std::nullopt;
    }
    return CueRange{*first, *last};
}

const CueGroup* Project::groupContaining(const QUuid& cueID) const
{
    const auto index = cueIndex(cueID);
    if (!index) {
        return nullptr;
    }
    // Groups are tried in stored order, so where two overlap the earlier one is returned.
    for (const CueGroup& group : groups) {
        if (const auto range = cueRange(group); range && range->contains(*index)) {
            return &group;
        }
    }
    return nullptr;
}

std::vector<QUuid> Project::orderedMediumIDs(const QSet<QUuid>& ids) const
{
    std::vector<QUuid> result;
    // Walking media gives the result the project's order, which a QSet does not have; ids without
    // a medium drop out.
    for (const Medium& item : media) {
        if (ids.contains(item.id)) {
            result.push_back(item.id);
        }
    }
    return result;
}

std::vector<ScheduledEntry> Project::scheduledEntries() const
{
    std::vector<ScheduledEntry> result;
    for (const Cue& item : cues) {
        if (!item.schedule) {
            continue;
        }
        QString name = item.name;
        // An unnamed cue borrows its medium's display name; the name stays empty when that medium
        // is not found.
        if (name.isEmpty() && item.mediumID) {
            if (const Medium* shown = medium(*item.mediumID)) {
                name = shown->displayName;
            }
        }
        result.push_back(ScheduledEntry{name, *item.schedule});
    }
    return result;
}

qint64 Project::highestCueNumber() const
{
    // Being optional lets negative numbers count: "-5" and "-3" give -3, where a start value of 0
    // would hide them.
    std::optional<qint64> highest;
    for (const Cue& item : cues) {
        if (const auto number = wholeNumberPart(item.number)) {
            highest = highest ? std::max(*highest, *number) : *number;
        }
    }
    return highest.value_or(0);
}

QString Project::nextCueNumber() const
{
    qint64 next = 0;
    // At the largest qint64 the result stays there instead of overflowing. Otherwise a highest
    // number of "2.5" gives 3, and a project without readable numbers gives 1.
    if (__builtin_add_overflow(highestCueNumber(), qint64(1), &next)) {
        next = std::numeric_limits<qint64>::max();
    }
    return QString::number(next);
}

std::optional<double> Project::duration(const Cue& cue, std::optional<double> mediaLength) const
{
    // The medium search is skipped for a cue with an action, since the overload below returns
    // before it looks at the medium.
    return duration(cue, cue.mediumID && !cue.action ? medium(*cue.mediumID) : nullptr, mediaLength);
}

std::optional<double> Project::duration(const Cue& cue, const Medium* shown, std::optional<double> mediaLength)
{
    // An action decides the length even when the cue also names a medium, so this test comes
    // first.
    if (cue.action) {
        return cue.action->duration();
    }
    if (!cue.mediumID) {
        return 0.0;
    }
    // A medium that was not found leaves shown null, and the cue is then timed by its out point or
    // the given length.
    if (shown && Medium::isStill(shown->kind)) {
        return cue.stillDuration.value();
    }
    // The out point counts from the medium's start, as the in point does: in 2 and out 8 give 6,
    // and in 2 with no out point and a length of 10 gives 8. With neither end known the duration
    // is none, which differs from 0.
    const std::optional<double> end = cue.outPoint ? cue.outPoint : mediaLength;
    if (!end) {
        return std::nullopt;
    }
    const double length = *end - cue.inPoint;
    return length > 0.0 ? length : 0.0;
}

bool Project::hasMissingTarget(const Cue& item) const
{
    if (!item.action) {
        return false;
    }
    if (const FadeAction* fade = item.action->fade()) {
        return !fade->targetCueID || !cue(*fade->targetCueID);
    }
    // Past the fade case the action is taken to be a stop, so a further kind of action needs its
    // own branch above.
    const StopAction* stop = item.action->stop();
    if (!stop->target) {
        return true;
    }
    if (const auto* target = std::get_if<StopAction::Cue>(&*stop->target)) {
        return !cue(target->id);
    }
    return !output(std::get<StopAction::Output>(*stop->target).id);
}

qint64 Project::requiredSchemaVersion() const
{
    // Versions are tested from the highest down and the first hit wins: a web medium together with
    // cue actions gives 5, not 3.
    if (std::any_of(media.begin(), media.end(), [](const Medium& item) { return item.kind == Medium::Kind::web; })) {
        return 5;
    }
    if (std::any_of(outputs.begin(), outputs.end(), [](const OutputDefinition& item) {
            return !item.hasDefaultSurface();
        })) {
        return 4;
    }
    if (std::any_of(cues.begin(), cues.end(), [](const Cue& item) { return item.action.has_value(); })) {
        return 3;
    }
    return 2;
}

std::vector<ProjectIssue> Project::validationIssues() const
{
    std::vector<ProjectIssue> issues;
    std::vector<std::pair<QUuid, CueRange>> accepted;
    for (const CueGroup& group : groups) {
        if (group.isEmpty()) {
            continue;
        }
        const auto first = cueIndex(group.firstCueID);
        const auto last = cueIndex(group.lastCueID);
        // The ends are looked up here because cueRange gives none for missing and reversed bounds
        // alike, and the two are reported differently.
        if (!first || !last) {
            issues.push_back({ProjectIssue::GroupBoundsMissing{group.id}});
            continue;
        }
        if (*last < *first) {
            issues.push_back({ProjectIssue::GroupReversed{group.id}});
            continue;
        }
        const CueRange range{*first, *last};
        for (const auto& [earlierID, earlierRange] : accepted) {
            if (earlierRange.overlaps(range)) {
                issues.push_back({ProjectIssue::GroupsOverlap{earlierID, group.id}});
            }
        }
        // The range is kept even when it overlaps, so three groups that all overlap each other
        // give three issues.
        accepted.emplace_back(group.id, range);
    }
    for (const Cue& item : cues) {
        if (item.outputID && !output(*item.outputID)) {
            issues.push_back({ProjectIssue::OutputMissing{item.id}});
        }
    }
    return issues;
}

void Project::removeMedia(const QSet<QUuid>& ids)
{
    std::erase_if(media, [&](const Medium& item) { return ids.contains(item.id); });
    // Web pages that stay may use a removed medium as their fallback image; they lose only that
    // reference.
    for (Medium& item : media) {
        if (item.web && item.web->fallbackImageID && ids.contains(*item.web->fallbackImageID)) {
            item.web->fallbackImageID.reset();
        }
    }
    QSet<QUuid> showing;
    for (const Cue& item : cues) {
        if (item.mediumID && ids.contains(*item.mediumID)) {
            showing.insert(item.id);
        }
    }
    // Going through removeCues lets the groups shrink along with their cues.
    removeCues(showing);
}

void Project::removeCues(const QSet<QUuid>& ids)
{
    // Groups are adjusted while the cues are still in place, because a removed end could no longer
    // be located afterwards. Removing A and C from a group over A, B, C, D leaves it running from
    // B to D.
    for (CueGroup& group : groups) {
        const auto range = cueRange(group);
        if (!range) {
            continue;
        }
        std::optional<std::size_t> firstKept;
        std::optional<std::size_t> lastKept;
        for (std::size_t index = range->first; index <= range->last; ++index) {
            if (!ids.contains(cues[index].id)) {
                if (!firstKept) {
                    firstKept = index;
                }
                lastKept = index;
            }
        }
        if (firstKept) {
            group.firstCueID = cues[*firstKept].id;
            group.lastCueID = cues[*lastKept].id;
        } else {
            // A group that loses its last cue stays in the list, emptied.
            group = group.emptied();
        }
    }
    std::erase_if(cues, [&](const Cue& item) { return ids.contains(item.id); });
}

void encode(JsonWriter& out, const Project& project)
{
    // The stored version is written as it is; requiredSchemaVersion is not consulted here.
    out.set("schemaVersion", project.schemaVersion);
    out.set("media", project.media);
    out.set("cues", project.cues);
    out.set("groups", project.groups);
    out.set("outputs", project.outputs);
}

Project decodeProject(const JsonReader& in)
{
    Project project;
    project.schemaVersion = in.integer("schemaVersion");
    project.media = in.arrayOr("media", decodeMedium);
    // A long list of cues is decoded on several threads.
    if (const std::optional<JsonReader> cues = in.optional("cues")) {
        // decodeCue can run on several threads at once, so it must not change shared state.
        project.cues = decodeElementsInParallel(*cues, decodeCue);
    }
    project.groups = in.arrayOr("groups", decodeCueGroup);
    // An absent list means a file from before outputs existed: it gets the one
    // output a new project has. An empty list is kept empty.
    if (in.contains("outputs")) {
        project.outputs = in.array("outputs", decodeOutputDefinition);
    }
    return project;
}

} // namespace vorlane
