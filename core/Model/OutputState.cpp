/*
 * Builds a key from content kind and step, not cue id, so restarting the same cue starts a new
 * transition.
 */
#include "Model/OutputState.h"

namespace vorlane {

QString OutputContent::transitionID() const
{
    if (const auto* blank = std::get_if<Blank>(&value)) {
        return QStringLiteral("blank-") + QString::number(blank->step);
    }
    if (const auto* cue = std::get_if<Cue>(&value)) {
        return QStringLiteral("cue-") + QString::number(cue->frame.step);
    }
    return QStringLiteral("idle");
}

} // namespace vorlane
