#pragma once

#include "Foundation/Error.h"

#include <QString>

namespace vorlane {

// Why a file, folder or address could not be added to the media library. The
// descriptions are the lines of the import alert.
class MediaError final : public Error {
public:
    enum class Kind {
        unsupportedType,       // name(): the file's name
        noWebEntry,            // name(): the folder's name
        webFolderContainsLink, // name(): the folder's name
        unsupportedWebAddress, // name(): the address as given
        unreadableWebArchive,  // name(): the archive's file name
        webFolderContainsControlCharacter, // name(): the folder's name, "/" and the file's path in it, as shown
    };

    static MediaError unsupportedType(QString fileName);
    static MediaError noWebEntry(QString folderName);
    static MediaError webFolderContainsLink(QString folderName);
    static MediaError unsupportedWebAddress(QString address);
    static MediaError unreadableWebArchive(QString fileName);
    // A file of a web folder whose name holds a control character (a line
    // break, a tab): no archive could carry it. path is shown as it is.
    static MediaError webFolderContainsControlCharacter(QString path);

    Kind kind() const { return m_kind; }
    const QString& name() const { return m_name; }
    QString description() const override;

    friend bool operator==(const MediaError& a, const MediaError& b) { return a.m_kind == b.m_kind && a.m_name == b.m_name; }

private:
    MediaError(Kind kind, QString name);

    Kind m_kind;
    QString m_name;
};

} // namespace vorlane
