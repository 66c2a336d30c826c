#include "Model/CueEdit.h"

namespace vorlane {

bool CueEdit::appliesToSelection() const
{
    return !(std::holds_alternative<Number>(edit) || std::holds_alternative<Name>(edit)
        || std::holds_alternative<Action>(edit) || std::holds_alternative<Schedule>(edit)
        || std::holds_alternative<Medium>(edit) || std::holds_alternative<InPoint>(edit)
        || std::holds_alternative<OutPoint>(edit));
}

std::optional<double> CueEdit::numericValue() const
{
    return std::visit(
        [](const auto& change) -> std::optional<double> {
            using Case = std::decay_t<decltype(change)>;
            if constexpr (std::is_same_v<Case, Volume>) {
                return change.gain;
            } else if constexpr (requires { change.seconds; }) {
                return change.seconds;
            } else {
                return std::nullopt;
            }
        },
        edit);
}

} // namespace vorlane
