/*
 * Checks how FileError sorts system error numbers into kinds and words them for the user. A kind
 * is derived from the error number and, where that is not enough, from whether the file was being
 * read or written. The German descriptions have to name the path.
 */
#include "Foundation/FileError.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace vorlane {
namespace {

TEST(FileErrorTest, SystemErrorsMapToKinds)
{
    using Kind = FileError::Kind;
    using Access = FileError::Access;
    // EIO stands here twice because the number alone does not tell a failed read from a failed
    // write; the access decides. ELOOP, which the system reports for symbolic links it will not
    // follow, counts as not being a regular file.
    const struct {
        int systemError;
        Access access;
        Kind expected;
    } cases[] = {
        {ENOSPC, Access::writing, Kind::outOfSpace},
        {EDQUOT, Access::writing, Kind::outOfSpace},
        {EACCES, Access::reading, Kind::noPermission},
        {EPERM, Access::writing, Kind::noPermission},
        // A read-only volume is no matter of permissions: none would help.
        {EROFS, Access::writing, Kind::readOnlyVolume},
        {ENOENT, Access::reading, Kind::notFound},
        {ELOOP, Access::reading, Kind::notRegularFile},
        {EIO, Access::reading, Kind::readFailed},
        {EIO, Access::writing, Kind::writeFailed},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.systemError);
        const FileError error = FileError::fromErrno(test.systemError, QStringLiteral("/x/y"), test.access);
        // Path and original error number must survive the mapping, since several numbers share one
        // kind: ENOSPC and EDQUOT both become outOfSpace.
        EXPECT_EQ(error.kind(), test.expected);
        EXPECT_EQ(error.path(), QStringLiteral("/x/y"));
        EXPECT_EQ(error.systemError(), test.systemError);
    }
}

TEST(FileErrorTest, DescriptionNamesThePath)
{
    const FileError full(FileError::Kind::outOfSpace, QStringLiteral("/media/Show/Clip.mov"));
    EXPECT_EQ(full.description(),
        QString::fromUtf8("„/media/Show/Clip.mov“ konnte nicht gesichert werden, weil nicht genug Speicherplatz frei ist."));
    // These kinds are checked only for the path in German quotation marks, so their wording may
    // change without breaking the loop. The full sentence is pinned for outOfSpace above and
    // readOnlyVolume below.
    for (const auto kind : {FileError::Kind::notFound, FileError::Kind::noPermission, FileError::Kind::readOnlyVolume,
             FileError::Kind::notRegularFile, FileError::Kind::readFailed, FileError::Kind::writeFailed}) {
        EXPECT_TRUE(FileError(kind, QStringLiteral("/a/b.txt")).description().contains(QStringLiteral("„/a/b.txt“")));
    }
    const FileError readOnly(FileError::Kind::readOnlyVolume, QStringLiteral("/media/stick/Show.vellamoor"));
    EXPECT_EQ(readOnly.description(),
        QString::fromUtf8("„/media/stick/Show.vellamoor“ liegt auf einem schreibgeschützten Datenträger und kann dort "
                          "nicht geändert werden."));
}

} // namespace
} // namespace vorlane
