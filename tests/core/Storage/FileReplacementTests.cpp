/*
 * Checks on real folders that a package is swapped for a new one without a moment at which both
 * are lost. FileReplacement::replace moves the old folder aside, moves the new one in and removes
 * the old copy, reporting its steps to an optional callback. The tests break off at such a step,
 * or make a move or the removal fail, then compare the tree under the destination and the names
 * beside it. recover(), or the next replace, has to settle what an interruption left.
 */
#include "Storage/FileReplacement.h"

#include "Foundation/FileError.h"
#include "support/FileTree.h"
#include "support/Unprivileged.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace vorlane {
namespace {

using test::entries;
using test::runUnprivileged;
using test::snapshot;
using test::writeFile;
using Step = FileReplacement::Step;
using Tree = std::map<QString, QByteArray>;

// Thrown from the step callback to stop a replace as a crash would. It has no base class, so a
// handler for FileError does not catch it.
struct Interrupted {};

class FileReplacementTest : public ::testing::Test {
protected:
    // Lays out an old package and its replacement. The replacement has a subfolder, so a merge or
    // a partial move would show in the snapshot.
    void SetUp() override
    {
        writeFile(path("Show.vellamoor/project.json"), "old");
        writeFile(path("new/project.json"), "new");
        writeFile(path("new/Media/clip.mov"), "clip");
    }
    QString path(const char* relative) const { return m_dir.filePath(QString::fromUtf8(relative)); }
    Tree oldTree() const { return {{QStringLiteral("project.json"), "old"}}; }
    // In a snapshot, folders end in a slash and have empty contents; files map to their bytes.
    Tree newTree() const
    {
        return {{QStringLiteral("Media/"), {}}, {QStringLiteral("Media/clip.mov"), "clip"}, {QStringLiteral("project.json"), "new"}};
    }

    QTemporaryDir m_dir;
};

TEST_F(FileReplacementTest, ReplacesAFolderAndLeavesNothingBeside)
{
    FileReplacement::replace(path("Show.vellamoor"), path("new"));
    EXPECT_EQ(snapshot(path("Show.vellamoor")), newTree());
    // The source is gone too, since it is moved rather than copied.
    EXPECT_EQ(entries(m_dir.path()), QStringList{QStringLiteral("Show.vellamoor")});
}

TEST_F(FileReplacementTest, AnInterruptionAtAnyStepLeavesTheOldOrTheNewFolder)
{
    struct Case {
        Step stopAfter;
        bool expectsNew;
    };
    // After movedAside the destination is missing, so recover() must bring the old folder back.
    // After movedIn the new one is in place and only the aside copy has to go.
    for (const Case c : {Case{Step::movedAside, false}, Case{Step::movedIn, true}}) {
        SCOPED_TRACE(static_cast<int>(c.stopAfter));
        // Lays the folders out again, because the round before has changed them. In the first
        // round this only repeats what the framework has done.
        SetUp();
        EXPECT_THROW(FileReplacement::replace(path("Show.vellamoor"), path("new"),
                                              [&](Step step) {
                                                  if (step == c.stopAfter) {
                                                      throw Interrupted();
                                                  }
                                              }),
                     Interrupted);
        FileReplacement::recover(path("Show.vellamoor"));
        EXPECT_EQ(snapshot(path("Show.vellamoor")), c.expectsNew ? newTree() : oldTree());
        EXPECT_FALSE(FileReplacement::itemExists(FileReplacement::asidePath(path("Show.vellamoor"))));
        // After the first round the replacement is still there and would carry over into the next.
        // After the second it has been moved away, so removing an absent item has to be accepted.
        FileReplacement::removeItem(path("new"));
    }
}

// The source does not exist, so the move in cannot succeed. The caller gets the error, the old
// package is back under its name and no aside copy is left.
TEST_F(FileReplacementTest, AFailedMoveInPutsTheOldFolderBack)
{
    try {
        FileReplacement::replace(path("Show.vellamoor"), path("missing"));
        FAIL() << "no error";
    } catch (const FileError& error) {
        EXPECT_EQ(error.kind(), FileError::Kind::notFound);
    }
    EXPECT_EQ(snapshot(path("Show.vellamoor")), oldTree());
    EXPECT_EQ(entries(m_dir.path()), (QStringList{QStringLiteral("Show.vellamoor"), QStringLiteral("new")}));
}

TEST_F(FileReplacementTest, AReplaceAfterAnInterruptionKeepsTheOnlyCopy)
{
    // The aside copy is all that is left of the destination; a new replace
    // must move it back, not clear it away as stale.
    EXPECT_THROW(FileReplacement::replace(path("Show.vellamoor"), path("new"), [](Step) { throw Interrupted(); }), Interrupted);
    writeFile(path("newer/project.json"), "newer");
    FileReplacement::replace(path("Show.vellamoor"), path("newer"));
    EXPECT_EQ(snapshot(path("Show.vellamoor")), (Tree{{QStringLiteral("project.json"), "newer"}}));
    // The folder "new" is still there because the first replace broke off before moving it in.
    EXPECT_EQ(entries(m_dir.path()), (QStringList{QStringLiteral("Show.vellamoor"), QStringLiteral("new")}));
}

TEST_F(FileReplacementTest, MoveNoReplaceRefusesAnExistingItem)
{
    try {
        FileReplacement::moveNoReplace(path("new"), path("Show.vellamoor"));
        FAIL() << "no error";
    } catch (const FileError& error) {
        // EEXIST shows that the move itself refused the taken name. The package keeps its
        // contents, and the source stays whole for the second move to a free name.
        EXPECT_EQ(error.systemError(), EEXIST);
    }
    EXPECT_EQ(snapshot(path("Show.vellamoor")), oldTree());
    FileReplacement::moveNoReplace(path("new"), path("Other.vellamoor"));
    EXPECT_EQ(snapshot(path("Other.vellamoor")), newTree());
}

TEST_F(FileReplacementTest, MakeFolderCreatesMissingParentsAndAcceptsAnExistingFolder)
{
    FileReplacement::makeFolder(path("a/b/c"));
    FileReplacement::makeFolder(path("a/b"));
    EXPECT_EQ(snapshot(path("a")), (Tree{{QStringLiteral("b/"), {}}, {QStringLiteral("b/c/"), {}}}));

    try {
        // A file stands where a parent folder is needed. The error names the folder that was asked
        // for, not the file in the way, and the file is left alone.
        FileReplacement::makeFolder(path("Show.vellamoor/project.json/x"));
        FAIL() << "no error";
    } catch (const FileError& error) {
        EXPECT_EQ(error.path(), path("Show.vellamoor/project.json/x"));
    }
    EXPECT_EQ(snapshot(path("Show.vellamoor")), oldTree());
}


// The old copies beside the package: hidden names that end in ".vorlane-old".
QStringList oldCopies(const QString& folder)
{
    QStringList found;
    for (const QString& name : entries(folder)) {
        if (name.endsWith(QStringLiteral(".vorlane-old"))) {
            found << name;
        }
    }
    return found;
}

// A leftover name is a dot, the package name, a dot, a UUID in capitals and the ending. The
// rejected names each break one part: no UUID, small letters, another package, no leading dot,
// something after the ending. A looser match could take in items that are not old copies of this
// package.
TEST(FileReplacementNamesTest, LeftoverNamesAreExactlyOfOurPattern)
{
    const QString show = QStringLiteral("Show.vellamoor");
    EXPECT_TRUE(FileReplacement::isLeftoverName(
        QStringLiteral(".Show.vellamoor.6F2D1C5E-0B7A-4C8E-9A1D-3E5F7A9B1C2D.vorlane-old"), show));
    for (const char* name : {".Show.vellamoor.vorlane-old", ".Show.vellamoor.6f2d1c5e-0b7a-4c8e-9a1d-3e5f7a9b1c2d.vorlane-old",
             ".Other.vellamoor.6F2D1C5E-0B7A-4C8E-9A1D-3E5F7A9B1C2D.vorlane-old",
             "Show.vellamoor.6F2D1C5E-0B7A-4C8E-9A1D-3E5F7A9B1C2D.vorlane-old",
             ".Show.vellamoor.6F2D1C5E-0B7A-4C8E-9A1D-3E5F7A9B1C2D.vorlane-old.txt"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(FileReplacement::isLeftoverName(QString::fromUtf8(name), show));
    }
}

// A read-only folder inside the old copy (a "Media" folder copied from a DVD)
// used to stop its removal, and the hidden copy blocked every later save.
TEST_F(FileReplacementTest, ReadOnlyFoldersOfTheOldCopyGoToo)
{
    writeFile(path("Show.vellamoor/Media/clip.mov"), "clip");
    writeFile(path("Show.vellamoor/Media/site.web/index.html"), "<html>");
    // Mode 0555 takes away the right to write, without which a folder's entries cannot be deleted.
    // Removal has to restore that right first, in the nested folder as well.
    ASSERT_EQ(::chmod(QFile::encodeName(path("Show.vellamoor/Media/site.web")).constData(), 0555), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(path("Show.vellamoor/Media")).constData(), 0555), 0);
    test::handToUnprivileged(QFile::encodeName(m_dir.path()).constData());
    const QString destination = path("Show.vellamoor");
    const QString replacement = path("new");
    // Root ignores these permission bits, so the replace must run as an ordinary user to meet the
    // obstacle. An error becomes the result 1, which fails the comparison with 0.
    EXPECT_EQ(runUnprivileged([&] {
        try {
            FileReplacement::replace(destination, replacement);
        } catch (const FileError&) {
            return 1;
        }
        return 0;
    }),
        0);
    EXPECT_EQ(snapshot(destination), newTree());
    EXPECT_EQ(entries(m_dir.path()), QStringList{QStringLiteral("Show.vellamoor")});
}

// A package of another user may hold folders that this user can neither
// empty nor open up: the save succeeds, the old copy stays under a name of its
// own (logged), and neither that nor any later save is blocked by it. Once the
// folder can be removed, the next save removes it.
TEST_F(FileReplacementTest, AnOldCopyThatCannotBeRemovedNeverBlocksASave)
{
    if (!test::isRoot()) {
        GTEST_SKIP() << "needs root to give a folder to another user";
    }
    writeFile(path("Show.vellamoor/Media/clip.mov"), "clip");
    test::handToUnprivileged(QFile::encodeName(m_dir.path()).constData());
    // The media folder stays root's: nobody cannot delete what is inside.
    ASSERT_EQ(::chown(QFile::encodeName(path("Show.vellamoor/Media")).constData(), 0, 0), 0);
    const QString destination = path("Show.vellamoor");
    // Saving twice shows that the copy left by the first save does not stand in the way of the
    // second.
    for (const char* contents : {"second", "third"}) {
        SCOPED_TRACE(contents);
        // Each replace moves this folder away, so it is written anew and handed over before the
        // next save.
        writeFile(path("next/project.json"), contents);
        test::handToUnprivileged(QFile::encodeName(path("next")).constData());
        const QString next = path("next");
        EXPECT_EQ(runUnprivileged([&] {
            try {
                FileReplacement::replace(destination, next);
            } catch (const FileError&) {
                return 1;
            }
            return 0;
        }),
            0);
        EXPECT_EQ(snapshot(destination), (Tree{{QStringLiteral("project.json"), contents}}));
    }
    const QStringList left = oldCopies(m_dir.path());
    // One copy, not two: the second save's own old package holds nothing of root's and is removed
    // as usual. The file checked below shows that the one left is the original package.
    ASSERT_EQ(left.size(), 1);
    EXPECT_TRUE(FileReplacement::isLeftoverName(left.constFirst(), QStringLiteral("Show.vellamoor")));
    EXPECT_TRUE(QFile::exists(m_dir.filePath(left.constFirst() + QStringLiteral("/Media/clip.mov"))));

    // Root's folder now belongs to the ordinary user too, so the next save can clear the leftover.
    test::handToUnprivileged(QFile::encodeName(m_dir.path()).constData());
    writeFile(path("next/project.json"), "fourth");
    test::handToUnprivileged(QFile::encodeName(path("next")).constData());
    const QString next = path("next");
    EXPECT_EQ(runUnprivileged([&] {
        FileReplacement::replace(destination, next);
        return 0;
    }),
        0);
    EXPECT_EQ(oldCopies(m_dir.path()), QStringList());
    EXPECT_EQ(entries(m_dir.path()), (QStringList{QStringLiteral("Show.vellamoor"), QStringLiteral("new")}));
}

// When the usual aside name is blocked, a save moves the package aside under a
// swap name; an interruption right then must bring back that copy, not the
// older one that blocked the name.
TEST_F(FileReplacementTest, AfterAnInterruptionTheNewestOldCopyComesBack)
{
    // The three copies differ in contents ("older", "oldest", and "old" from the setup), so the
    // snapshot tells which one came back.
    writeFile(path(".Show.vellamoor.vorlane-old/project.json"), "older");
    writeFile(path(".Show.vellamoor.6F2D1C5E-0B7A-4C8E-9A1D-3E5F7A9B1C2D.vorlane-old/project.json"), "oldest");
    // The rename that an interrupted save did last.
    ASSERT_TRUE(QDir().rename(path("Show.vellamoor"), path(".Show.vellamoor.0A2D1C5E-0B7A-4C8E-9A1D-3E5F7A9B1C2D.vorlane-swap")));
    // The destination itself has just been renamed away. The package still counts as present,
    // because a copy exists that recover() can restore.
    EXPECT_TRUE(FileReplacement::isPresent(path("Show.vellamoor")));
    FileReplacement::recover(path("Show.vellamoor"));
    EXPECT_EQ(snapshot(path("Show.vellamoor")), oldTree());
    // Recovery also clears the two outdated copies, once the newest one is back in place.
    EXPECT_EQ(entries(m_dir.path()), (QStringList{QStringLiteral("Show.vellamoor"), QStringLiteral("new")}));
}

} // namespace
} // namespace vorlane
