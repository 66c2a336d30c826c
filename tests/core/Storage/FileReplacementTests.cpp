#include "Storage/FileReplacement.h"

#include "Foundation/FileError.h"
#include "support/FileTree.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>

namespace vorlane {
namespace {

using test::entries;
using test::snapshot;
using test::writeFile;
using Step = FileReplacement::Step;
using Tree = std::map<QString, QByteArray>;

struct Interrupted {};

class FileReplacementTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        writeFile(path("Show.vellamoor/project.json"), "old");
        writeFile(path("new/project.json"), "new");
        writeFile(path("new/Media/clip.mov"), "clip");
    }
    QString path(const char* relative) const { return m_dir.filePath(QString::fromUtf8(relative)); }
    Tree oldTree() const { return {{QStringLiteral("project.json"), "old"}}; }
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
    EXPECT_EQ(entries(m_dir.path()), QStringList{QStringLiteral("Show.vellamoor")});
}

TEST_F(FileReplacementTest, AnInterruptionAtAnyStepLeavesTheOldOrTheNewFolder)
{
    struct Case {
        Step stopAfter;
        bool expectsNew;
    };
    for (const Case c : {Case{Step::movedAside, false}, Case{Step::movedIn, true}}) {
        SCOPED_TRACE(static_cast<int>(c.stopAfter));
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
        FileReplacement::removeItem(path("new"));
    }
}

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
    EXPECT_EQ(entries(m_dir.path()), (QStringList{QStringLiteral("Show.vellamoor"), QStringLiteral("new")}));
}

TEST_F(FileReplacementTest, MoveNoReplaceRefusesAnExistingItem)
{
    try {
        FileReplacement::moveNoReplace(path("new"), path("Show.vellamoor"));
        FAIL() << "no error";
    } catch (const FileError& error) {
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
        FileReplacement::makeFolder(path("Show.vellamoor/project.json/x"));
        FAIL() << "no error";
    } catch (const FileError& error) {
        EXPECT_EQ(error.path(), path("Show.vellamoor/project.json/x"));
    }
    EXPECT_EQ(snapshot(path("Show.vellamoor")), oldTree());
}

} // namespace
} // namespace vorlane
