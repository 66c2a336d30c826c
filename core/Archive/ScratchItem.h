#pragma once

#include <QString>
#include <QStringView>

namespace vorlane {

// A hidden item that an export or an import builds beside its target and moves
// into place at the end: the archive ".<UUID>.vorlane-part" or the package
// folder ".vorlane-import-<UUID>". It is locked (flock) for as long as its job
// runs, so that the next job in the same folder can tell a leftover of a job
// that was killed from one that is still writing, here or in another process
// of this machine, and remove only the leftover. Move-only; not thread-safe.
class ScratchItem final {
public:
    enum class Kind {
        archivePart,  // a regular file
        importFolder, // a folder
    };

    // A new item of the kind in folder, under a new UUID, locked. Throws
    // FileError when it cannot be made.
    static ScratchItem create(const QString& folder, Kind kind);

    // Removes every item in folder whose name is exactly of the kind's pattern
    // (the UUID in upper case, as made here), that is of the kind's type (a
    // symbolic link never is) and that no running job holds. Best effort:
    // errors are ignored. Returns how many items were removed.
    static int removeAbandoned(const QString& folder, Kind kind) noexcept;

    // Whether name is exactly of the kind's pattern.
    static bool isNameOf(Kind kind, QStringView name);

    ScratchItem(ScratchItem&& other) noexcept;
    ScratchItem& operator=(ScratchItem&&) = delete;
    ScratchItem(const ScratchItem&) = delete;
    ScratchItem& operator=(const ScratchItem&) = delete;
    // Removes the item if it is still at its path (a finished job has moved it
    // away), then gives up the lock.
    ~ScratchItem();

    const QString& path() const { return m_path; }

private:
    ScratchItem(QString path, int lock);

    QString m_path;
    int m_lock = -1;
};

} // namespace vorlane
