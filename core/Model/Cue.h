#pragma once

#include "Foundation/Clamped.h"
#include "Foundation/RawEnum.h"
#include "Model/AudioLevel.h"
#include "Model/CueAction.h"
#include "Model/CueSchedule.h"
#include "Model/CueTrim.h"
#include "Model/Layer.h"
#include "Model/RGBAColor.h"

#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

namespace vorlane {
class JsonReader;
class JsonWriter;

// What follows a cue outside a loop group.
enum class FollowAction { hold, followOnEnd, continueWithNext };

// How a picture fills its output.
enum class ContentScaling { fit, fill };

// One entry of the cue list. The six ranged fields clamp on every assignment,
// in-place changes included; the constructor and the file reader store values
// as given, so consumers that need bounded values clamp what they read. wait,
// postWait, inPoint and outPoint are never clamped by the cue.
struct Cue {
    static constexpr double defaultStillDuration = 5.0;
    static constexpr ClosedRange<double> stillDurationRange{0.1, 3600.0};
    static constexpr ClosedRange<double> volumeRange{0.0, 1.0};
    static constexpr ClosedRange<double> fadeRange{0.0, 60.0};
    static constexpr ClosedRange<double> blendRange{0.0, 10.0};
    static constexpr ClosedRange<double> waitRange{0.0, 3600.0}; // what the editors allow for wait and post-wait

    Cue(QUuid id, QString number, std::optional<QUuid> mediumID, std::optional<QUuid> outputID);

    QUuid id; // other records refer to the cue by it; never changed once made
    QString number; // as the operator typed it ("12", "3.5")
    QString name;
    std::optional<QUuid> mediumID; // none: a control cue or an empty cue
    std::optional<QUuid> outputID;
    double wait = 0.0; // seconds from the start to coming up
    double inPoint = 0.0; // seconds into the medium
    std::optional<double> outPoint; // none: the medium's end
    Clamped<stillDurationRange.lower, stillDurationRange.upper> stillDuration = defaultStillDuration;
    FollowAction followAction = FollowAction::hold;
    double postWait = 0.0; // seconds before continueWithNext starts the next cue
    Clamped<volumeRange.lower, volumeRange.upper> volume = 1.0;
    Clamped<fadeRange.lower, fadeRange.upper> fadeIn = 0.0;
    Clamped<fadeRange.lower, fadeRange.upper> fadeOut = 0.0;
    bool isMuted = false;
    Clamped<blendRange.lower, blendRange.upper> blendIn = 0.0; // a group's crossfade replaces it
    Clamped<blendRange.lower, blendRange.upper> blendOut = 0.0;
    ContentScaling scaling = ContentScaling::fit;
    std::vector<SharedLayer> layers; // drawn over the picture, bottom first
    QString notes;
    std::optional<RGBAColor> color;
    std::optional<CueAction> action; // a cue with an action is a control cue
    std::optional<CueSchedule> schedule;

    CueTrim trim(std::optional<double> mediaLength) const { return CueTrim{inPoint, outPoint, mediaLength}; }
    // Takes the in and out points as they are; the cue has no clamps of its own for them.
    void applyTrim(const CueTrim& trim);
    AudioLevel audioLevel() const { return AudioLevel{volume, fadeIn, fadeOut, isMuted}; }
    // Lets change modify the first layer with the id in place; without such a
    // layer change is not called.
    template <class Change>
    void updateLayer(const QUuid& layerID, Change&& change);

    friend bool operator==(const Cue&, const Cue&) = default;
};

template <class Change>
void Cue::updateLayer(const QUuid& layerID, Change&& change)
{
    for (SharedLayer& layer : layers) {
        if (layer->id == layerID) {
            change(layer.edit());
            return;
        }
    }
}

inline constexpr RawName<FollowAction> followActionNames[] = {
    {FollowAction::hold, "hold"},
    {FollowAction::followOnEnd, "followOnEnd"},
    {FollowAction::continueWithNext, "continueWithNext"},
};
constexpr std::span<const RawName<FollowAction>> rawNames(FollowAction)
{
    return followActionNames;
}

inline constexpr RawName<ContentScaling> contentScalingNames[] = {
    {ContentScaling::fit, "fit"},
    {ContentScaling::fill, "fill"},
};
constexpr std::span<const RawName<ContentScaling>> rawNames(ContentScaling)
{
    return contentScalingNames;
}

void encode(JsonWriter& out, const Cue& cue);
Cue decodeCue(const JsonReader& in); // throws DecodingError; stores every value unclamped

} // namespace vorlane
