#include "Archive/ArchiveEntryNames.h"

#include "Archive/ArchiveError.h"
#include "Archive/PortableName.h"
#include "Archive/ProjectArchive.h"

#include <QStringView>

namespace vorlane {

std::optional<ArchiveEntryNames::WebEntry> ArchiveEntryNames::webEntry(const QString& rest)
{
    const qsizetype slash = rest.indexOf(u'/');
    if (slash < 0 || slash + 1 == rest.size()) {
        return std::nullopt;
    }
    const QString folder = rest.left(slash);
    if (!folder.endsWith(QLatin1StringView(".web"), Qt::CaseInsensitive)) {
        return std::nullopt;
    }
    return WebEntry{folder, rest.mid(slash + 1)};
}

bool ArchiveEntryNames::accept(const QString& name)
{
    ProjectArchive::checkSafe(name);
    if (name.endsWith(u'/')) {
        return false;
    }
    const QString key = PortableName::comparisonKey(name);
    if (m_keys.contains(key)) {
        throw ArchiveError::duplicateEntry(name);
    }
    m_keys.insert(key);
    if (name.startsWith(mediaPrefix)) {
        // A media file, or the folder of a web page, must carry a name that is
        // valid everywhere; the paths inside a web folder only need to be safe.
        const QString rest = name.mid(mediaPrefix.size());
        const std::optional<WebEntry> web = webEntry(rest);
        // Every file of a web folder names the folder again: a site of many
        // files would otherwise repeat the same costly check for each.
        if (web && m_portableWebFolders.contains(web->folder)) {
            return true;
        }
        if (!PortableName::isPortable(web ? web->folder : rest)) {
            throw ArchiveError::unsafePath(name);
        }
        if (web) {
            m_portableWebFolders.insert(web->folder);
        }
    }
    return true;
}

} // namespace vorlane
