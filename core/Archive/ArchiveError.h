#pragma once

#include "Foundation/Error.h"

#include <QString>
#include <QtGlobal>

namespace vorlane {

// The one error of the project archive and its ZIP code. Each case carries at
// most one payload: the archive version, or the path or entry name it names.
class ArchiveError final : public Error {
public:
    enum class Kind {
        newerArchiveVersion, // payload: version()
        unsafePath,          // payload: name(), "?" for a name that is not UTF-8
        duplicateEntry,      // payload: name()
        unsupportedEntry,    // payload: name()
        sourceChanged,       // payload: name()
        unreadableArchive,
        notAVorlaneArchive,
        projectTooLarge,     // payload: name(), the project file's entry name
        unexportableName,    // payload: name(), the file as the operator knows it
        duplicateExportName, // payload: name(), the file as the operator knows it
    };

    static ArchiveError newerArchiveVersion(qint64 version);
    static ArchiveError unsafePath(QString path);
    static ArchiveError duplicateEntry(QString name);
    static ArchiveError unsupportedEntry(QString name);
    static ArchiveError sourceChanged(QString name);
    static ArchiveError unreadableArchive();
    static ArchiveError notAVorlaneArchive();
    // Export only: the project file is larger than an import reads into memory.
    static ArchiveError projectTooLarge(QString name);
    // Export only: a file of a web folder whose name no archive can carry (a
    // control character, "\\" or ":"), or one whose name equals another's of
    // the same folder but for letter case or Unicode normalisation. The name
    // is the medium's display name, "/" and the file's path in its folder.
    static ArchiveError unexportableName(QString name);
    static ArchiveError duplicateExportName(QString name);

    Kind kind() const { return m_kind; }
    const QString& name() const { return m_name; } // empty for the cases without a text
    qint64 version() const { return m_version; }   // 0 for every case but newerArchiveVersion
    QString description() const override;

    friend bool operator==(const ArchiveError& a, const ArchiveError& b)
    {
        return a.m_kind == b.m_kind && a.m_name == b.m_name && a.m_version == b.m_version;
    }

private:
    ArchiveError(Kind kind, QString name, qint64 version);

    Kind m_kind;
    QString m_name;
    qint64 m_version;
};

} // namespace vorlane
