/*
 * Sorts errno values into a few kinds of failure and words each kind as a German sentence.
 * fromErrno() settles the kind once; description() later reads just the stored kind and path, so
 * the errno never appears in the text.
 */
#include "Foundation/FileError.h"

#include "Foundation/Tr.h"

#include <cerrno>
#include <utility>

namespace vorlane {

FileError::FileError(Kind kind, QString path, int systemError)
    : m_kind(kind)
    , m_path(std::move(path))
    , m_systemError(systemError)
{
}

FileError FileError::fromErrno(int systemError, QString path, Access access)
{
    // The access decides only for errno values that the switch does not name; a named one
    // overrides it, so EACCES gives noPermission for reading and writing alike.
    Kind kind = access == Access::reading ? Kind::readFailed : Kind::writeFailed;
    switch (systemError) {
    case ENOSPC:
    case EDQUOT:
        kind = Kind::outOfSpace;
        break;
    case EACCES:
    case EPERM:
        kind = Kind::noPermission;
        break;
    case EROFS:
        kind = Kind::readOnlyVolume;
        break;
    case ENOENT:
    case ENOTDIR:
        kind = Kind::notFound;
        break;
    // open() reports ELOOP for a symbolic link under O_NOFOLLOW, and EISDIR when a folder is
    // opened for writing.
    case ELOOP:
    case EISDIR:
        kind = Kind::notRegularFile;
        break;
    default:
        break;
    }
    return FileError(kind, std::move(path), systemError);
}

QString FileError::description() const
{
    switch (m_kind) {
    case Kind::notFound:
        return vtr("„%1“ wurde nicht gefunden.").arg(m_path);
    case Kind::noPermission:
        return vtr("Für „%1“ fehlt die Zugriffsberechtigung.").arg(m_path);
    case Kind::readOnlyVolume:
        return vtr("„%1“ liegt auf einem schreibgeschützten Datenträger und kann dort nicht geändert werden.").arg(m_path);
    case Kind::outOfSpace:
        return vtr("„%1“ konnte nicht gesichert werden, weil nicht genug Speicherplatz frei ist.").arg(m_path);
    case Kind::notRegularFile:
        return vtr("„%1“ ist keine gewöhnliche Datei.").arg(m_path);
    case Kind::readFailed:
        return vtr("„%1“ konnte nicht gelesen werden.").arg(m_path);
    case Kind::writeFailed:
        break;
    }
    return vtr("„%1“ konnte nicht geschrieben werden.").arg(m_path);
}

} // namespace vorlane
