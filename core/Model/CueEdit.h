#pragma once

#include "Model/Cue.h"

#include <QString>
#include <QUuid>

#include <optional>
#include <variant>

namespace vorlane {

// One change of one field of a cue, as an inline editor or an inspector control
// makes it. Project::apply says what each case does to which kinds of cue.
// Values are seconds except Volume (a linear gain).
struct CueEdit {
    struct Number {
        QString text; // trimmed of blanks and tabs, not of line breaks
        friend bool operator==(const Number&, const Number&) = default;
    };
    struct Name {
        QString text; // stored as typed
        friend bool operator==(const Name&, const Name&) = default;
    };
    struct Output {
        std::optional<QUuid> outputID;
        friend bool operator==(const Output&, const Output&) = default;
    };
    struct Wait {
        double seconds = 0.0;
        friend bool operator==(const Wait&, const Wait&) = default;
    };
    struct Duration {
        double seconds = 0.0;
        friend bool operator==(const Duration&, const Duration&) = default;
    };
    struct FollowAction {
        vorlane::FollowAction action = vorlane::FollowAction::hold;
        friend bool operator==(const FollowAction&, const FollowAction&) = default;
    };
    struct PostWait {
        double seconds = 0.0;
        friend bool operator==(const PostWait&, const PostWait&) = default;
    };
    struct Action {
        CueAction action;
        friend bool operator==(const Action&, const Action&) = default;
    };
    struct Schedule {
        std::optional<CueSchedule> schedule;
        friend bool operator==(const Schedule&, const Schedule&) = default;
    };
    struct Notes {
        QString text;
        friend bool operator==(const Notes&, const Notes&) = default;
    };
    struct Color {
        std::optional<RGBAColor> color;
        friend bool operator==(const Color&, const Color&) = default;
    };
    struct Medium {
        QUuid mediumID;
        friend bool operator==(const Medium&, const Medium&) = default;
    };
    struct Scaling {
        ContentScaling scaling = ContentScaling::fit;
        friend bool operator==(const Scaling&, const Scaling&) = default;
    };
    struct BlendIn {
        double seconds = 0.0;
        friend bool operator==(const BlendIn&, const BlendIn&) = default;
    };
    struct BlendOut {
        double seconds = 0.0;
        friend bool operator==(const BlendOut&, const BlendOut&) = default;
    };
    struct Volume {
        double gain = 1.0;
        friend bool operator==(const Volume&, const Volume&) = default;
    };
    struct FadeIn {
        double seconds = 0.0;
        friend bool operator==(const FadeIn&, const FadeIn&) = default;
    };
    struct FadeOut {
        double seconds = 0.0;
        friend bool operator==(const FadeOut&, const FadeOut&) = default;
    };
    struct Muted {
        bool isMuted = false;
        friend bool operator==(const Muted&, const Muted&) = default;
    };
    struct InPoint {
        double seconds = 0.0;
        friend bool operator==(const InPoint&, const InPoint&) = default;
    };
    struct OutPoint {
        double seconds = 0.0;
        friend bool operator==(const OutPoint&, const OutPoint&) = default;
    };
    struct ResetTrim {
        friend bool operator==(const ResetTrim&, const ResetTrim&) = default;
    };

    std::variant<Number, Name, Output, Wait, Duration, FollowAction, PostWait, Action, Schedule, Notes, Color,
        Medium, Scaling, BlendIn, BlendOut, Volume, FadeIn, FadeOut, Muted, InPoint, OutPoint, ResetTrim>
        edit;

    // Whether the editors send the edit to every selected cue. False for the
    // edits that only make sense for one cue (number, name, action, schedule,
    // medium, in and out point); apply itself never looks at it.
    bool appliesToSelection() const;
    // Every number the edit carries (seconds, gain, colour components, the
    // values of a control action) is finite. An edit that fails it is no edit:
    // a project holding NaN or infinity can no longer be written.
    bool isFinite() const;

    friend bool operator==(const CueEdit&, const CueEdit&) = default;
};

} // namespace vorlane
