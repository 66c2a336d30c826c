#pragma once

#include <QString>

namespace vorlane {

// Unpacks the ZIP file of a web page. The application implements it (the
// unpacking library is not part of the core); tests supply their own.
class WebArchiveUnpacker {
public:
    virtual ~WebArchiveUnpacker() = default;

    enum class Result {
        unpacked,
        // The archive cannot be read or holds anything that could reach outside
        // the folder or exhaust the disk (absolute paths, "..", too many or too
        // large entries).
        failed,
        // The archive holds a symbolic or hard link; links are never unpacked,
        // as a web folder with links is refused anyway.
        containsLink,
    };

    // Unpacks archive into the existing folder. What was unpacked before a
    // failure may stay in the folder.
    virtual Result unpack(const QString& archive, const QString& folder) const = 0;
};

} // namespace vorlane
