#pragma once

#include "Model/PlayableMedium.h"
#include "Model/PlaybackSettings.h"

#include <QString>
#include <QUuid>
#include <QtGlobal>

#include <variant>
#include <vector>

namespace vorlane {

// One visual cue on one output.
struct CueFrame {
    QUuid cueID;
    PlayableMedium item;
    std::vector<RenderLayer> layers; // replaced when the show is updated live
    qint64 step = 0; // the start that put it on screen
    PlaybackSettings playback;

    friend bool operator==(const CueFrame&, const CueFrame&) = default;
};

// What an output shows.
struct OutputContent {
    // Black after a stop; the step makes every blanking a new content.
    struct Blank {
        qint64 step = 0;
        friend bool operator==(const Blank&, const Blank&) = default;
    };
    struct Cue {
        CueFrame frame;
        friend bool operator==(const Cue&, const Cue&) = default;
    };
    // Nothing shown since the show was loaded or everything stopped.
    struct Idle {
        friend bool operator==(const Idle&, const Idle&) = default;
    };

    std::variant<Blank, Cue, Idle> value = Idle{};

    static OutputContent blank(qint64 step) { return {Blank{step}}; }
    static OutputContent cue(CueFrame frame) { return {Cue{std::move(frame)}}; }
    static OutputContent idle() { return {Idle{}}; }

    // The identity of what is shown: a new one starts a transition in the
    // output views ("blank-7", "cue-12", "idle").
    QString transitionID() const;
    // The frame of cue content; null otherwise.
    const CueFrame* frame() const { return std::holds_alternative<Cue>(value) ? &std::get<Cue>(value).frame : nullptr; }
    CueFrame* frame() { return std::holds_alternative<Cue>(value) ? &std::get<Cue>(value).frame : nullptr; }

    friend bool operator==(const OutputContent&, const OutputContent&) = default;
};

// What one output window renders.
struct OutputState {
    OutputContent content;
    bool isBlack = false; // all outputs black, or this one
    bool isPaused = false;
    double transition = 0.0; // seconds of cross-fade into the content

    friend bool operator==(const OutputState&, const OutputState&) = default;
};

} // namespace vorlane
