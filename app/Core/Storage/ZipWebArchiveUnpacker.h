#pragma once

#include "Storage/WebArchiveUnpacker.h"

#include <QtGlobal>

namespace vorlane {

// Unpacks the ZIP file of a web page with libarchive, never through a shell
// tool. An archive from outside must not write anywhere but into its folder nor
// fill the disk: an entry with an absolute path, a ".." component, a link or a
// special file, more than maxEntries entries or more than maxBytes unpacked in
// all refuse the whole archive.
class ZipWebArchiveUnpacker final : public WebArchiveUnpacker {
public:
    static constexpr qint64 defaultMaxBytes = qint64(8) << 30;
    static constexpr qint64 defaultMaxEntries = 50000;

    explicit ZipWebArchiveUnpacker(qint64 maxBytes = defaultMaxBytes, qint64 maxEntries = defaultMaxEntries);

    Result unpack(const QString& archive, const QString& folder) const override;

private:
    qint64 m_maxBytes;
    qint64 m_maxEntries;
};

} // namespace vorlane
