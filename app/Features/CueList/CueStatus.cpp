/*
 * Maps each playback status to its symbol name, theme colour and German help text, in three
 * switches that must cover the same statuses. Row painting and the status icon both take their
 * look from here, so a change shows in both.
 */
#include "Features/CueList/CueStatus.h"

#include "Foundation/Tr.h"
#include "UI/Theme.h"

namespace vorlane {

QString symbolName(CueStatus status)
{
    switch (status) {
    case CueStatus::running:
        return QStringLiteral("play.fill");
    case CueStatus::paused:
        return QStringLiteral("pause.fill");
    case CueStatus::playhead:
        return QStringLiteral("play");
    case CueStatus::waiting:
        return QStringLiteral("hourglass");
    case CueStatus::loading:
        return QStringLiteral("arrow.down.circle");
    case CueStatus::missing:
        return QStringLiteral("exclamationmark.triangle.fill");
    }
    // Reached only by a value outside the enum. The switches have no default, so a compiler can
    // warn when a new status lacks its case.
    return {};
}

// Returns a reference, so each branch must name a colour that outlives the call. Waiting and
// loading share one colour and differ only by symbol and help.
const QColor& color(CueStatus status)
{
    switch (status) {
    case CueStatus::running:
        return Theme::live();
    case CueStatus::paused:
        return Theme::warning();
    case CueStatus::playhead:
        return Theme::playhead();
    case CueStatus::waiting:
    case CueStatus::loading:
        return Theme::highlight();
    case CueStatus::missing:
        return Theme::critical();
    }
    return Theme::critical();
}

QString help(CueStatus status)
{
    switch (status) {
    case CueStatus::running:
        return vtr("Läuft");
    case CueStatus::paused:
        return vtr("Pausiert");
    case CueStatus::playhead:
        return vtr("Als Nächstes (Abspielkopf)");
    case CueStatus::waiting:
        return vtr("Wartet");
    case CueStatus::loading:
        return vtr("Lädt – erscheint, sobald die Seite fertig ist");
    case CueStatus::missing:
        return vtr("Medium fehlt");
    }
    return {};
}

} // namespace vorlane
