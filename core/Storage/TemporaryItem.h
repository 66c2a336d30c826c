#pragma once

#include <QString>

namespace vorlane {

// A hidden ".<UUID>.part" item that an atomic write fills beside its
// destination before moving it in place. It is held under an exclusive lock
// from its creation until the object goes, so that the clean-up of another save
// into the same folder, in this or another process, never takes it away while
// it is being written. The item itself is not removed by the destructor.
class TemporaryItem {
public:
    enum class Kind { folder, file };

    // Creates a fresh item in folder and locks it. A file is open for writing
    // (descriptor()). Throws FileError naming the folder.
    static TemporaryItem create(const QString& folder, Kind kind);

    TemporaryItem(TemporaryItem&& other) noexcept;
    TemporaryItem& operator=(TemporaryItem&&) = delete;
    TemporaryItem(const TemporaryItem&) = delete;
    TemporaryItem& operator=(const TemporaryItem&) = delete;
    ~TemporaryItem();

    const QString& path() const { return m_path; }
    int descriptor() const { return m_fd; }

    // Whether name is exactly of the form ".<UUID in upper case>.part".
    static bool isTemporaryName(const QString& name);
    // Removes what interrupted writes left in folder: every item of exactly
    // that form that nobody holds locked. Links and other kinds of items are
    // never touched. Returns how many items were removed.
    static int removeStale(const QString& folder) noexcept;

private:
    TemporaryItem(QString path, int fd) : m_path(std::move(path)), m_fd(fd) {}

    QString m_path;
    int m_fd = -1;
};

} // namespace vorlane
