/*
 * Builds archive errors through named factories and turns them into the German text shown to the
 * operator. Each factory fixes the kind and fills only the payload that kind uses, leaving the
 * other empty or 0; description() later picks the sentence by kind and inserts that payload. A new
 * kind therefore needs a factory and a case in the switch.
 */
#include "Archive/ArchiveError.h"

#include "Foundation/Tr.h"

#include <utility>

namespace vorlane {

// Unused payloads must keep the same neutral values throughout, because the equality operator
// compares all three members.
ArchiveError::ArchiveError(Kind kind, QString name, qint64 version)
    : m_kind(kind)
    , m_name(std::move(name))
    , m_version(version)
{
}

ArchiveError ArchiveError::newerArchiveVersion(qint64 version)
{
    // The number is kept as a number and becomes text only in description(): version 2 reads
    // "(Archivformat 2)".
    return ArchiveError(Kind::newerArchiveVersion, {}, version);
}

ArchiveError ArchiveError::unsafePath(QString path)
{
    return ArchiveError(Kind::unsafePath, std::move(path), 0);
}

ArchiveError ArchiveError::duplicateEntry(QString name)
{
    return ArchiveError(Kind::duplicateEntry, std::move(name), 0);
}

ArchiveError ArchiveError::unsupportedEntry(QString name)
{
    return ArchiveError(Kind::unsupportedEntry, std::move(name), 0);
}

ArchiveError ArchiveError::sourceChanged(QString name)
{
    return ArchiveError(Kind::sourceChanged, std::move(name), 0);
}

ArchiveError ArchiveError::unreadableArchive()
{
    return ArchiveError(Kind::unreadableArchive, {}, 0);
}

ArchiveError ArchiveError::notAVorlaneArchive()
{
    return ArchiveError(Kind::notAVorlaneArchive, {}, 0);
}

ArchiveError ArchiveError::projectTooLarge(QString name)
{
    return ArchiveError(Kind::projectTooLarge, std::move(name), 0);
}

ArchiveError ArchiveError::unexportableName(QString name)
{
    return ArchiveError(Kind::unexportableName, std::move(name), 0);
}

ArchiveError ArchiveError::duplicateExportName(QString name)
{
    return ArchiveError(Kind::duplicateExportName, std::move(name), 0);
}

// The placeholder is filled after vtr() has returned, so vtr() receives the fixed sentence and not
// one with a file name in it.
QString ArchiveError::description() const
{
    switch (m_kind) {
    case Kind::newerArchiveVersion:
        return vtr("Dieses Archiv stammt aus einer neueren Version von Vorlane (Archivformat %1). "
                   "Bitte die App aktualisieren.")
            .arg(m_version);
    case Kind::unsafePath:
        // A single arg() call does not search the inserted text again, so a name that itself
        // contains "%1" appears unchanged.
        return vtr("Das Archiv enthält einen unzulässigen Pfad („%1“) und wird nicht geöffnet.").arg(m_name);
    case Kind::duplicateEntry:
        return vtr("Das Archiv enthält „%1“ mehrfach.").arg(m_name);
    case Kind::unsupportedEntry:
        return vtr("„%1“ ist komprimiert oder verschlüsselt. Vorlane liest nur selbst erstellte Archive.").arg(m_name);
    case Kind::sourceChanged:
        return vtr("„%1“ hat sich während des Exports verändert. Bitte erneut exportieren.").arg(m_name);
    case Kind::unreadableArchive:
        return vtr("Die Archivdatei ist beschädigt oder unvollständig.");
    case Kind::projectTooLarge:
        // The 64 MB is plain text, tied to no constant here, so a change of the limit has to be
        // repeated in this sentence.
        return vtr("Das Projekt ist zu groß für ein Projektarchiv: „%1“ darf höchstens 64 MB umfassen. "
                   "Bitte das Projekt aufteilen.")
            .arg(m_name);
    case Kind::unexportableName:
        return vtr("Das Projekt kann nicht exportiert werden: Der Name von „%1“ enthält ein Zeichen, das ein "
                   "Projektarchiv nicht aufnehmen kann (ein Steuerzeichen, „\\“ oder „:“). Bitte die Datei "
                   "umbenennen und erneut exportieren.")
            .arg(m_name);
    case Kind::duplicateExportName:
        return vtr("Das Projekt kann nicht exportiert werden: „%1“ unterscheidet sich von einer anderen Datei "
                   "im selben Ordner nur in der Groß- und Kleinschreibung. Bitte eine der beiden umbenennen und "
                   "erneut exportieren.")
            .arg(m_name);
    case Kind::notAVorlaneArchive:
        // Leaves the switch for the return below, which also gives the function a result for a
        // value outside the enumeration.
        break;
    }
    return vtr("Die Datei ist kein Vorlane-Projektarchiv (.vorlane).");
}

} // namespace vorlane
