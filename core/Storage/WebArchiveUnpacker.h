#pragma once

#include <QString>

namespace vorlane {

// Unpacks the ZIP file of a web page. The application implements it (the
// unpacking library is not part of the core); tests supply their own.
class WebArchiveUnpacker {
public:
    virtual ~WebArchiveUnpacker() = default;

    // Unpacks archive into the existing folder. False when the archive cannot be
    // read or holds anything that could reach outside the folder or exhaust the
    // disk (absolute paths, "..", links, too many or too large entries); what was
    // unpacked before the failure may stay in the folder.
    virtual bool unpack(const QString& archive, const QString& folder) const = 0;
};

} // namespace vorlane
