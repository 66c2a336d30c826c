/*
 * Builds the errors of adding media and turns each into the German line shown to the user. A
 * static function per kind pairs it with the one text it needs, as the constructor is private;
 * description() later puts that text into the sentence of the kind.
 */
#include "Storage/MediaError.h"

#include "Foundation/Tr.h"

#include <utility>

namespace vorlane {

MediaError::MediaError(Kind kind, QString name)
    : m_kind(kind)
    , m_name(std::move(name))
{
}

MediaError MediaError::unsupportedType(QString fileName)
{
    return MediaError(Kind::unsupportedType, std::move(fileName));
}

MediaError MediaError::noWebEntry(QString folderName)
{
    return MediaError(Kind::noWebEntry, std::move(folderName));
}

MediaError MediaError::webFolderContainsLink(QString folderName)
{
    return MediaError(Kind::webFolderContainsLink, std::move(folderName));
}

MediaError MediaError::unsupportedWebAddress(QString address)
{
    return MediaError(Kind::unsupportedWebAddress, std::move(address));
}

MediaError MediaError::unreadableWebArchive(QString fileName)
{
    return MediaError(Kind::unreadableWebArchive, std::move(fileName));
}

MediaError MediaError::webFolderContainsControlCharacter(QString path)
{
    return MediaError(Kind::webFolderContainsControlCharacter, std::move(path));
}

QString MediaError::description() const
{
    // Without a default label, compilers can warn when a new kind has no case here.
    switch (m_kind) {
    // arg() fills the placeholder in one pass, so a file name that itself holds "%1" is shown
    // unchanged.
    case Kind::unsupportedType:
        return vtr("„%1“ ist kein unterstütztes Bild- oder Videoformat.").arg(m_name);
    case Kind::noWebEntry:
        return vtr("Im Ordner „%1“ fehlt eine index.html.").arg(m_name);
    case Kind::webFolderContainsLink:
        return vtr("Der Ordner „%1“ enthält Verknüpfungen und kann nicht übernommen werden.").arg(m_name);
    case Kind::unsupportedWebAddress:
        return vtr("„%1“ ist keine gültige http- oder https-Adresse.").arg(m_name);
    case Kind::webFolderContainsControlCharacter:
        return vtr("Im Namen von „%1“ steht ein Steuerzeichen (etwa ein Zeilenumbruch); der Ordner wird nicht "
                   "übernommen. Bitte die Datei umbenennen.")
            .arg(m_name);
    // Leaves the switch for the last return, which also gives the function a result on every path.
    case Kind::unreadableWebArchive:
        break;
    }
    return vtr("„%1“ ließ sich nicht entpacken.").arg(m_name);
}

} // namespace vorlane
