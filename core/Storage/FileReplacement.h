#pragma once

#include <QString>

#include <functional>

namespace vorlane::FileReplacement {

// Replacing a folder (a project package) cannot be one rename on this system:
// rename(2) refuses to replace a non-empty folder, and deleting the old one first
// loses the project when the process dies in between. So the old item is renamed
// aside to a hidden name beside it, the new one moved in, and the old one
// deleted. At every moment either the destination or its aside copy holds a
// complete project, and recover() puts things right after an interruption.
//
// An old copy that cannot be deleted (a read-only folder of another user inside
// it) never blocks a later save: it is renamed to a leftover name of its own,
// logged, and removed again at every later chance.

enum class Step { movedAside, movedIn };

// ".<name>.vorlane-old" in the destination's folder: the aside copy of a
// replace() in progress.
QString asidePath(const QString& destination);
// ".<name>.<UUID>.vorlane-old": an old copy that could not be deleted. (While
// such a copy blocks asidePath() itself, a replace() moves the old item to
// ".<name>.<UUID>.vorlane-swap" instead.)
bool isLeftoverName(const QString& fileName, const QString& destinationName);

// Puts replacement in place of the existing destination. Two plain files are
// swapped by one rename; otherwise the old item is moved aside, the replacement
// moved in (the old item is moved back when that fails) and the old item removed.
// The renames are made durable before the old item goes. afterStep, when given,
// is called after each step; tests use it to stop a replacement half way as a
// crash would. Throws FileError; nothing is lost then. An old item that cannot
// be removed does not make it fail.
void replace(const QString& destination, const QString& replacement, const std::function<void(Step)>& afterStep = {});

// True when the destination exists, or when only the aside copy of an
// interrupted replace() is left: recover() (which opening does) brings it back.
bool isPresent(const QString& destination) noexcept;

// Finishes an interrupted replace(): when the destination is missing, the copy
// that replace() moved aside is moved back; every other aside, swap and
// leftover copy is an old version and is removed as far as it can be. Throws FileError
// when an aside copy cannot be moved back.
void recover(const QString& destination);

// Renames without ever overwriting: fails with FileError (fileExists) when
// something is at `to`. Uses renameat2(RENAME_NOREPLACE) where the file system
// supports it, else checks first (not atomic there).
void moveNoReplace(const QString& from, const QString& to);

// Removes a file or a folder with everything in it, without following links.
// Folders of the caller's own that forbid changes are opened up for their
// owner first (never files: they may be hard links shared with a new copy).
// True when nothing is left at path; errors are not thrown.
bool removeItem(const QString& path) noexcept;

// Creates the folder and its missing parents; an existing folder (or a link to
// one) is fine. Throws FileError naming the folder that could not be made.
void makeFolder(const QString& path);

// Whether anything, even a dangling link, is at the path.
bool itemExists(const QString& path) noexcept;

// Flushes a folder's entries (new names, renames) to the disk, so that they
// survive a power cut. Best effort: a folder that cannot be opened is skipped.
void syncFolder(const QString& folder) noexcept;

// Flushes the contents of the file open as fd (named path) to the disk; a file
// that is renamed into place must be there in full before its new name is.
// Throws FileError naming path: a failed flush can be the first sign of a
// full disk or a failing one.
void syncFile(int fd, const QString& path);

enum class Synced { file, folder };

// Tests watch every sync of a file or a folder through this; none in the program.
void setSyncObserver(std::function<void(const QString& path, Synced what)> observer);

} // namespace vorlane::FileReplacement
