#pragma once

#include "Foundation/Clamped.h"
#include "Foundation/RawEnum.h"

#include <QString>

#include <optional>
#include <vector>

namespace vorlane {
class JsonReader;
class JsonWriter;

// How an overlay layer enters, keeps moving and leaves. Times are seconds since
// the cue's picture came up on its output. Nothing is clamped: the ranges below
// are what the layer editor offers.
struct LayerAnimation {
    enum class Entrance { none, fade, slideUp, slideDown, slideLeft, slideRight, zoom, typewriter };
    enum class Effect { none, blink, pulse };

    // The values a view applies to a layer at one moment; the defaults leave it unchanged.
    struct Frame {
        double opacity = 1.0;
        double offsetX = 0.0; // fraction of the output width, to the right
        double offsetY = 0.0; // fraction of the output height, downwards
        double scale = 1.0;
        double reveal = 1.0; // share of a text's characters shown
        friend bool operator==(const Frame&, const Frame&) = default;
    };

    static constexpr ClosedRange<double> delayRange{0.0, 30.0};
    static constexpr ClosedRange<double> durationRange{0.1, 5.0};
    static constexpr ClosedRange<double> periodRange{0.3, 5.0};
    static constexpr ClosedRange<double> visibleRange{0.5, 600.0};

    Entrance entrance = Entrance::none;
    double delay = 0.0;
    double duration = 0.8;
    Effect effect = Effect::none;
    double effectPeriod = 1.0;
    std::optional<double> visibleFor; // fade out this long after the delay ends

    Frame frame(double t) const;
    // True when the layer never changes: draw it without a clock.
    bool isStatic() const;
    // When the animation comes to rest; none while an effect repeats forever.
    std::optional<double> settlesAfter() const;
    // When all of a picture's animations have come to rest (0 for none at all).
    static std::optional<double> settlesAfter(const std::vector<LayerAnimation>& animations);

    friend bool operator==(const LayerAnimation&, const LayerAnimation&) = default;
};

// The name under which the layer editor offers an entrance ("Sofort", "Von unten", …).
QString title(LayerAnimation::Entrance entrance);

inline constexpr RawName<LayerAnimation::Entrance> layerEntranceNames[] = {
    {LayerAnimation::Entrance::none, "none"},
    {LayerAnimation::Entrance::fade, "fade"},
    {LayerAnimation::Entrance::slideUp, "slideUp"},
    {LayerAnimation::Entrance::slideDown, "slideDown"},
    {LayerAnimation::Entrance::slideLeft, "slideLeft"},
    {LayerAnimation::Entrance::slideRight, "slideRight"},
    {LayerAnimation::Entrance::zoom, "zoom"},
    {LayerAnimation::Entrance::typewriter, "typewriter"},
};
constexpr std::span<const RawName<LayerAnimation::Entrance>> rawNames(LayerAnimation::Entrance)
{
    return layerEntranceNames;
}

inline constexpr RawName<LayerAnimation::Effect> layerEffectNames[] = {
    {LayerAnimation::Effect::none, "none"},
    {LayerAnimation::Effect::blink, "blink"},
    {LayerAnimation::Effect::pulse, "pulse"},
};
constexpr std::span<const RawName<LayerAnimation::Effect>> rawNames(LayerAnimation::Effect)
{
    return layerEffectNames;
}

void encode(JsonWriter& out, const LayerAnimation& animation);
LayerAnimation decodeLayerAnimation(const JsonReader& in); // throws DecodingError

} // namespace vorlane
