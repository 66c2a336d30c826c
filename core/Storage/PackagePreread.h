#pragma once

#include "Storage/ProjectDocument.h"

#include <QString>
#include <QStringList>

#include <future>
#include <optional>
#include <vector>

namespace vorlane {

// Reads the project packages a program start names on a thread of its own,
// so that decoding a large project overlaps the start of the user interface
// instead of following it.
//
// It only reads: it never finishes an interrupted save, and a document is
// handed out only while the package is still the one that was read (same
// folder, same project file with the same size and time), so a package saved
// or repaired in the meantime is read again by the caller. A package that
// could not be read is not reported here: the caller reads it again and
// reports the error as it always does.
//
// Made and used on one thread; the reading runs on another.
class PackagePreread final {
public:
    // Starts reading every path that is a folder holding a project file;
    // other paths (archives, missing paths) are left to the caller.
    explicit PackagePreread(const QStringList& paths);
    // Waits for the reading to end.
    ~PackagePreread();
    // Waits until every package is read (or failed).
    void wait() const;
    PackagePreread(const PackagePreread&) = delete;
    PackagePreread& operator=(const PackagePreread&) = delete;

    // The document read from the package at packagePath (as the caller names
    // it: its real path), once; none when it was not read ahead, could not be
    // read, or has changed since.
    std::optional<ProjectDocument> take(const QString& packagePath);

private:
    // What tells one state of a package from another.
    struct Stamp {
        QString folder; // real path
        qint64 folderID = -1;
        qint64 fileID = -1;
        qint64 fileSize = -1;
        qint64 fileModified = -1; // nanoseconds
        friend bool operator==(const Stamp&, const Stamp&) = default;
    };
    struct Entry {
        QString packagePath;
        std::future<std::optional<std::pair<Stamp, ProjectDocument>>> reading;
    };

    static std::optional<Stamp> stamp(const QString& packagePath);

    std::vector<Entry> m_entries;
};

} // namespace vorlane
