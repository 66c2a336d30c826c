#pragma once

#include <QString>

#include <functional>

namespace vorlane::FileReplacement {

// Replacing a folder (a project package) cannot be one rename on this system:
// rename(2) refuses to replace a non-empty folder, and deleting the old one first
// loses the project when the process dies in between. So the old item is renamed
// aside to a fixed hidden name beside it, the new one moved in, and the old one
// deleted. At every moment either the destination or its aside copy holds a
// complete project, and recover() puts things right after an interruption.

enum class Step { movedAside, movedIn };

// ".<name>.vorlane-old" in the destination's folder.
QString asidePath(const QString& destination);

// Puts replacement in place of the existing destination. Two plain files are
// swapped by one rename; otherwise the old item is moved aside, the replacement
// moved in (the old item is moved back when that fails) and the old item removed.
// afterStep, when given, is called after each step; tests use it to stop a
// replacement half way as a crash would. Throws FileError; nothing is lost then.
void replace(const QString& destination, const QString& replacement, const std::function<void(Step)>& afterStep = {});

// True when the destination exists, or when only the aside copy of an
// interrupted replace() is left: recover() (which opening does) brings it back.
bool isPresent(const QString& destination) noexcept;

// Finishes an interrupted replace(): when the aside copy exists and the
// destination does not, the aside copy is moved back; when both exist, the
// destination is complete and the aside copy is removed. Throws FileError when
// the aside copy cannot be moved back.
void recover(const QString& destination);

// Renames without ever overwriting: fails with FileError (fileExists) when
// something is at `to`. Uses renameat2(RENAME_NOREPLACE) where the file system
// supports it, else checks first (not atomic there).
void moveNoReplace(const QString& from, const QString& to);

// Removes a file or a folder with everything in it, without following links.
// Best effort: errors are ignored.
void removeItem(const QString& path) noexcept;

// Creates the folder and its missing parents; an existing folder (or a link to
// one) is fine. Throws FileError naming the folder that could not be made.
void makeFolder(const QString& path);

// Whether anything, even a dangling link, is at the path.
bool itemExists(const QString& path) noexcept;

} // namespace vorlane::FileReplacement
