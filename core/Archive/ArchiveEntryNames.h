#pragma once

#include <QLatin1StringView>
#include <QSet>
#include <QString>

#include <optional>

namespace vorlane {

// The rules for the entry names of a project archive. The import applies them
// to every archive it opens and the export to every name it is about to
// write, so that an export never makes an archive that the import refuses.
class ArchiveEntryNames {
public:
    static constexpr QLatin1StringView mediaPrefix{"Media/"};

    // A web page folder's file inside "Media/": rest split at its first "/"
    // into a folder ending in ".web" (in any letter case) and a non-empty path.
    struct WebEntry {
        QString folder;
        QString relative;
        friend bool operator==(const WebEntry&, const WebEntry&) = default;
    };
    static std::optional<WebEntry> webEntry(const QString& rest);

    // Names are compared with canonically equivalent texts counting as equal.
    static QString canonical(const QString& name) { return name.normalized(QString::NormalizationForm_C); }

    // Checks the next name in directory order. A safe name ending in "/" is a
    // directory entry: false, and it takes no further part. Throws
    // ArchiveError::unsafePath for an unsafe name and for a media entry whose
    // file or web folder name is not portable, and ArchiveError::duplicateEntry
    // for a name met before when letter case and normalisation are ignored.
    bool accept(const QString& name);

private:
    QSet<QString> m_keys;
    QSet<QString> m_portableWebFolders; // as written, already found portable
};

} // namespace vorlane
