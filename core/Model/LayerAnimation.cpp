/*
 * Turns an overlay's animation settings and a time into the opacity, offset, scale and reveal to
 * draw. frame keeps no state between calls, so any moment can be asked for in any order. Time runs
 * through the delay, the entrance and then the repeating effect, with the fade-out multiplied on
 * top. isStatic and settlesAfter tell from the same settings whether and until when frames change,
 * so they must be kept in step with frame.
 */
#include "Model/LayerAnimation.h"

#include "Foundation/Json.h"
#include "Foundation/Tr.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vorlane {

LayerAnimation::Frame LayerAnimation::frame(double t) const
{
    // Written as "not at least the delay" so that NaN also hides the layer.
    if (!(t >= delay)) {
        return Frame{0.0, 0.0, 0.0, 1.0, 0.0};
    }
    const double local = t - delay;
    Frame result;
    std::optional<double> effectTime;

    if (entrance == Entrance::none) {
        // Without an entrance the effect starts right after the delay.
        if (local > 0) {
            effectTime = local;
        }
    } else {
        // p runs evenly from 0 to 1 over the entrance; the floor of 0.01 prevents a division by
        // zero. q eases out, fast at first and slow at the end: p = 0.5 gives q = 0.875. The slide
        // distance d shrinks from 0.1 to 0 along with it, here 0.0125.
        const double p = std::min(1.0, local / std::max(0.01, duration));
        const double q = 1.0 - std::pow(1.0 - p, 3.0);
        const double d = (1.0 - q) * 0.1;
        result.opacity = q;
        switch (entrance) {
        case Entrance::none:
        case Entrance::fade:
            break;
        case Entrance::slideUp:
            // Positive y points down, so the layer starts a tenth of the output height too low and
            // moves up into place.
            result.offsetY = d;
            break;
        case Entrance::slideDown:
            result.offsetY = -d;
            break;
        case Entrance::slideLeft:
            result.offsetX = d;
            break;
        case Entrance::slideRight:
            result.offsetX = -d;
            break;
        case Entrance::zoom:
            result.scale = 0.6 + 0.4 * q;
            break;
        case Entrance::typewriter:
            // The typewriter undoes the fade set above and reveals characters at an even pace,
            // using p rather than q.
            result.opacity = 1.0;
            result.reveal = p;
            break;
        }
        // The stored duration, without the floor: a zero duration starts the effect at once.
        if (local > duration) {
            effectTime = local - duration;
        }
    }

    if (effectTime && effect != Effect::none) {
        // One period is a full turn. Both effects start from the neutral value, since cos 0 is 1
        // and sin 0 is 0, so nothing jumps. Blink then swings the opacity between 1 and 0.15, and
        // pulse the scale between 0.94 and 1.06.
        const double angle = *effectTime / std::max(0.01, effectPeriod) * 2.0 * std::numbers::pi;
        if (effect == Effect::blink) {
            result.opacity *= 0.575 + 0.425 * std::cos(angle);
        } else {
            result.scale *= 1.0 + 0.06 * std::sin(angle);
        }
    }

    // The time shown counts from the end of the delay and includes the entrance. The fade takes
    // half a second: 0.25 s past the limit the factor is 0.5, and from 0.5 s on it is 0.
    if (visibleFor && local > *visibleFor) {
        result.opacity *= std::max(0.0, 1.0 - 2.0 * (local - *visibleFor));
    }
    return result;
}

bool LayerAnimation::isStatic() const
{
    return entrance == Entrance::none && delay == 0.0 && effect == Effect::none && !visibleFor;
}

namespace {

// The later of the entrance's end and the fade-out's end; the 0.5 matches the fade in frame. With
// delay 1, duration 0.8 and visibleFor 3 the entrance ends at 1.8 and the fade at 4.5, so the
// result is 4.5.
double restTime(const LayerAnimation& animation)
{
    double s = animation.delay + (animation.entrance != LayerAnimation::Entrance::none ? animation.duration : 0.0);
    if (animation.visibleFor) {
        s = std::max(s, animation.delay + *animation.visibleFor + 0.5);
    }
    return s;
}

} // namespace

std::optional<double> LayerAnimation::settlesAfter() const
{
    // An effect counts as endless even when visibleFor is set and the layer has faded out.
    if (effect != Effect::none) {
        return std::nullopt;
    }
    return restTime(*this);
}

std::optional<double> LayerAnimation::settlesAfter(const std::vector<LayerAnimation>& animations)
{
    double latest = 0.0;
    for (const LayerAnimation& animation : animations) {
        // One repeating effect is enough to keep the whole picture from settling, however short
        // the other animations are.
        if (animation.effect != Effect::none) {
            return std::nullopt;
        }
        latest = std::max(latest, restTime(animation));
    }
    return latest;
}

QString title(LayerAnimation::Entrance entrance)
{
    switch (entrance) {
    case LayerAnimation::Entrance::none:
        return vtr("Sofort");
    case LayerAnimation::Entrance::fade:
        return vtr("Einblenden");
    case LayerAnimation::Entrance::slideUp:
        return vtr("Von unten");
    case LayerAnimation::Entrance::slideDown:
        return vtr("Von oben");
    case LayerAnimation::Entrance::slideLeft:
        return vtr("Von rechts");
    case LayerAnimation::Entrance::slideRight:
        return vtr("Von links");
    case LayerAnimation::Entrance::zoom:
        return vtr("Zoom");
    case LayerAnimation::Entrance::typewriter:
        return vtr("Schreibmaschine");
    }
    // Reached only by a value outside the enumerators; the switch has no default, so compilers can
    // warn about a missing entrance.
    return {};
}

void encode(JsonWriter& out, const LayerAnimation& animation)
{
    out.set("entrance", animation.entrance);
    out.set("delay", animation.delay);
    out.set("duration", animation.duration);
    out.set("effect", animation.effect);
    out.set("effectPeriod", animation.effectPeriod);
    out.set("visibleFor", animation.visibleFor);
}

LayerAnimation decodeLayerAnimation(const JsonReader& in)
{
    LayerAnimation animation;
    animation.entrance = in.enumeration<LayerAnimation::Entrance>("entrance");
    animation.delay = in.number("delay");
    animation.duration = in.number("duration");
    animation.effect = in.enumeration<LayerAnimation::Effect>("effect");
    animation.effectPeriod = in.number("effectPeriod");
    animation.visibleFor = in.optionalNumber("visibleFor");
    return animation;
}

} // namespace vorlane
