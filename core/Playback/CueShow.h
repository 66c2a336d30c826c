#pragma once

#include "Foundation/SharedValue.h"
#include "Model/AudioLevel.h"
#include "Model/Cue.h"
#include "Model/CueAction.h"
#include "Model/CueGroup.h"
#include "Model/CueSchedule.h"
#include "Model/OutputDefinition.h"
#include "Model/PlayableMedium.h"

#include <QString>
#include <QUuid>
#include <QtGlobal>

#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace vorlane {

// One cue of a compiled show: resolved against the media store, with its title,
// output, length and end rule decided.
struct ShowCue {
    // A medium resolved for playback, with the cue's layers ready to draw. The
    // cues that play the same medium share its one resolved value.
    struct Media {
        SharedValue<PlayableMedium> item;
        std::vector<RenderLayer> layers;
        friend bool operator==(const Media&, const Media&) = default;
    };
    // The cue names a medium that cannot be played.
    struct Missing {
        friend bool operator==(const Missing&, const Missing&) = default;
    };
    // No medium: a fade or stop control cue, or an empty cue.
    struct Control {
        friend bool operator==(const Control&, const Control&) = default;
    };
    using Content = std::variant<Media, Missing, Control>;

    QUuid id;
    Content content = Control{};
    QString number;
    QString title;
    std::optional<QUuid> outputID; // a visual cue's output; none for sound, control and missing cues
    double wait = 0.0; // seconds from the start to coming up
    std::optional<double> duration; // none while the medium's length is not known
    bool endsWithMedia = false; // ends by its medium's end report, not by a timer
    FollowAction followAction = FollowAction::hold;
    double postWait = 0.0;
    // Few cues carry these; the others keep a null pointer in their place.
    SharedOptional<CueAction> action;
    SharedOptional<CueSchedule> schedule;
    double blendIn = 0.0;
    double blendOut = 0.0;
    AudioLevel audio;
    ContentScaling scaling = ContentScaling::fit;
    double inPoint = 0.0;
    std::optional<double> outPoint;

    const Media* media() const { return std::get_if<Media>(&content); }
    // The medium of media content; null otherwise.
    const PlayableMedium* item() const;
    bool isMissing() const { return std::holds_alternative<Missing>(content); }
    // Image, video or web page.
    bool isVisual() const;
    bool isAudio() const { return hasKind(Medium::Kind::audio); }
    bool isVideo() const { return hasKind(Medium::Kind::video); }
    // Only web pages make a started cue wait for a readiness report.
    bool waitsForMedia() const { return hasKind(Medium::Kind::web); }

    friend bool operator==(const ShowCue&, const ShowCue&) = default;

private:
    bool hasKind(Medium::Kind kind) const;
};

// A loop group of a compiled show: a closed range of cue indices.
struct ShowGroup {
    struct Range {
        qsizetype lower = 0;
        qsizetype upper = 0; // included
        bool contains(qsizetype index) const { return lower <= index && index <= upper; }
        friend bool operator==(const Range&, const Range&) = default;
    };

    QUuid id;
    Range range;
    CueGroup::Mode mode = CueGroup::Loop{};
    double crossfade = 0.0; // seconds between the group's cues
    bool isShuffled = false;

    friend bool operator==(const ShowGroup&, const ShowGroup&) = default;
};

// The read-only show the engine plays. The default value is the empty show.
struct CueShow {
    std::vector<ShowCue> cues; // in cue-list order
    std::vector<ShowGroup> groups; // in project order; may overlap
    std::optional<QUuid> primaryOutputID; // the project's first output
    std::vector<OutputDefinition> outputs;

    // The index of the first cue with the id.
    std::optional<qsizetype> index(const QUuid& cueID) const;
    // The first group, in list order, whose range holds the index.
    const ShowGroup* group(qsizetype index) const;
    // The output's primary segment; for an unknown output a segment with the
    // asked id covering the whole output.
    OutputSegment primarySegment(const QUuid& outputID) const;
    // The output's segments as its devices show them; for an unknown output
    // the one default segment.
    std::vector<OutputSegment> segments(const QUuid& outputID) const;

    friend bool operator==(const CueShow&, const CueShow&) = default;

private:
    const OutputDefinition* output(const QUuid& outputID) const;
};

// A compiled show is never changed once built: the engine and every window
// that shows it share the one copy.
using CueShowPtr = std::shared_ptr<const CueShow>;

} // namespace vorlane
