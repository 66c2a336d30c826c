/*
 * Judges an edit by the alternative its variant holds: whether it suits several cues at once, and
 * whether its numbers are finite. The first test lists the exceptions, so a newly added case goes
 * to the whole selection unless it is named there.
 */
#include "Model/CueEdit.h"

#include <cmath>

namespace vorlane {

bool CueEdit::appliesToSelection() const
{
    // ResetTrim is not in the list: it carries no point of its own and can go to several cues,
    // unlike the in and out points.
    return !(std::holds_alternative<Number>(edit) || std::holds_alternative<Name>(edit)
        || std::holds_alternative<Action>(edit) || std::holds_alternative<Schedule>(edit)
        || std::holds_alternative<Medium>(edit) || std::holds_alternative<InPoint>(edit)
        || std::holds_alternative<OutPoint>(edit));
}

namespace {

bool isFiniteValue(std::optional<double> value)
{
    // None passes, since a fade may leave sound or picture alone.
    return !value || std::isfinite(*value);
}

bool isFiniteAction(const CueAction& action)
{
    if (const FadeAction* fade = action.fade()) {
        return isFiniteValue(fade->volume) && isFiniteValue(fade->opacity) && std::isfinite(fade->duration.value());
    }
    return std::isfinite(action.stop()->fadeOut.value());
}

} // namespace

bool CueEdit::isFinite() const
{
    return std::visit(
        [](const auto& change) {
            using Case = std::decay_t<decltype(change)>;
            if constexpr (std::is_same_v<Case, Volume>) {
                return std::isfinite(change.gain);
            } else if constexpr (requires { change.seconds; }) {
                // Matches by member name, so a new case with a seconds member is checked without a
                // change here. A number under another name would reach the last branch and pass
                // unchecked.
                return std::isfinite(change.seconds);
            } else if constexpr (std::is_same_v<Case, Color>) {
                return !change.color
                    || (std::isfinite(change.color->red) && std::isfinite(change.color->green)
                        && std::isfinite(change.color->blue) && std::isfinite(change.color->alpha));
            } else if constexpr (std::is_same_v<Case, Action>) {
                return isFiniteAction(change.action);
            } else {
                return true;
            }
        },
        edit);
}

} // namespace vorlane
