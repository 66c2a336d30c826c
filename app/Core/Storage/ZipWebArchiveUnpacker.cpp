#include "Core/Storage/ZipWebArchiveUnpacker.h"

#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <archive.h>
#include <archive_entry.h>

#include <array>
#include <memory>

namespace vorlane {
namespace {

struct ReaderFree {
    void operator()(archive* a) const { archive_read_free(a); }
};
struct WriterFree {
    void operator()(archive* a) const { archive_write_free(a); }
};

// The entry's path as text; UTF-8 when the archive says so, else the raw bytes
// read as UTF-8 (they are checked, not trusted).
QString entryPath(archive_entry* entry)
{
    if (const char* utf8 = archive_entry_pathname_utf8(entry)) {
        return QString::fromUtf8(utf8);
    }
    if (const char* raw = archive_entry_pathname(entry)) {
        return QString::fromUtf8(raw);
    }
    return {};
}

// Relative, without "..", without NUL and not empty; "." components and a
// trailing "/" of a folder entry are harmless.
bool isSafeRelativePath(const QString& path)
{
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')) || path.contains(QChar(u'\0'))) {
        return false;
    }
    const QStringList components = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (components.isEmpty()) {
        return false;
    }
    for (const QString& component : components) {
        if (component == QLatin1String("..")) {
            return false;
        }
    }
    return true;
}

} // namespace

ZipWebArchiveUnpacker::ZipWebArchiveUnpacker(qint64 maxBytes, qint64 maxEntries)
    : m_maxBytes(maxBytes)
    , m_maxEntries(maxEntries)
{
}

WebArchiveUnpacker::Result ZipWebArchiveUnpacker::unpack(const QString& archivePath, const QString& folder) const
{
    const std::unique_ptr<archive, ReaderFree> in(archive_read_new());
    const std::unique_ptr<archive, WriterFree> out(archive_write_disk_new());
    if (!in || !out) {
        return Result::failed;
    }
    // libarchive refuses to write through a link anywhere on the path, also
    // above the folder (a temporary folder below a linked home folder), so the
    // folder's own path is resolved first.
    const QString root = QFileInfo(folder).canonicalFilePath();
    if (root.isEmpty()) {
        return Result::failed;
    }
    archive_read_support_format_zip(in.get());
    // The entry paths are checked here and then prefixed with the folder, so the
    // written paths are absolute on purpose; libarchive still refuses ".." and
    // writing through links.
    archive_write_disk_set_options(out.get(), ARCHIVE_EXTRACT_SECURE_NODOTDOT | ARCHIVE_EXTRACT_SECURE_SYMLINKS);
    if (archive_read_open_filename(in.get(), QFile::encodeName(archivePath).constData(), 1 << 16) != ARCHIVE_OK) {
        return Result::failed;
    }

    qint64 entries = 0;
    qint64 total = 0;
    std::array<char, 1 << 16> buffer {};
    for (;;) {
        archive_entry* entry = nullptr;
        const int status = archive_read_next_header(in.get(), &entry);
        if (status == ARCHIVE_EOF) {
            break;
        }
        if (status != ARCHIVE_OK || ++entries > m_maxEntries) {
            return Result::failed;
        }
        const mode_t type = archive_entry_filetype(entry);
        if (type == AE_IFLNK || archive_entry_hardlink(entry) != nullptr || archive_entry_symlink(entry) != nullptr) {
            return Result::containsLink;
        }
        if (type != AE_IFREG && type != AE_IFDIR) {
            return Result::failed;
        }
        const QString path = entryPath(entry);
        if (!isSafeRelativePath(path)) {
            return Result::failed;
        }
        if (archive_entry_size_is_set(entry) && archive_entry_size(entry) > m_maxBytes - total) {
            return Result::failed;
        }
        archive_entry_copy_pathname(entry, QFile::encodeName(root + QLatin1Char('/') + path).constData());
        // Modes from the archive could make files unreadable or executable.
        archive_entry_set_perm(entry, type == AE_IFDIR ? 0755 : 0644);
        if (archive_write_header(out.get(), entry) != ARCHIVE_OK) {
            return Result::failed;
        }
        if (type == AE_IFREG) {
            for (;;) {
                const la_ssize_t count = archive_read_data(in.get(), buffer.data(), buffer.size());
                if (count == 0) {
                    break;
                }
                // The declared size may lie; the bytes really unpacked count.
                if (count < 0 || count > m_maxBytes - total) {
                    return Result::failed;
                }
                total += count;
                if (archive_write_data(out.get(), buffer.data(), static_cast<size_t>(count)) != count) {
                    return Result::failed;
                }
            }
        }
        if (archive_write_finish_entry(out.get()) != ARCHIVE_OK) {
            return Result::failed;
        }
    }
    return archive_write_close(out.get()) == ARCHIVE_OK ? Result::unpacked : Result::failed;
}

} // namespace vorlane
