/*
 * Gives the reason a project cannot be opened as a German sentence, with the version put in for
 * %1.
 */
#include "Storage/ProjectError.h"

#include "Foundation/Tr.h"

namespace vorlane {

ProjectError::ProjectError(Kind kind, std::optional<qint64> version)
    : m_kind(kind)
    , m_version(version)
{
}

QString ProjectError::description() const
{
    // There is no default label, so compilers that warn about unhandled enumerators can point out
    // a new kind. missingProjectFile breaks out to the final return.
    switch (m_kind) {
    case Kind::newerSchema:
        return vtr("Dieses Projekt stammt aus einer neueren Version von Vorlane (Format %1). Bitte die App aktualisieren.")
            .arg(m_version.value_or(0));
    case Kind::unsupportedSchema:
        return vtr("Das Projektformat %1 wird nicht unterstützt.").arg(m_version.value_or(0));
    case Kind::projectFileTooLarge:
        return vtr("Die Projektdatei ist zu groß: project.json darf höchstens 1 GB umfassen.");
    case Kind::missingProjectFile:
        break;
    }
    return vtr("Die Projektdatei ist beschädigt: project.json fehlt.");
}

} // namespace vorlane
