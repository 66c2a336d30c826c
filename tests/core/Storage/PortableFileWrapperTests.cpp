/*
 * Checks a tree of file and folder nodes that is read from disk or built in memory and then
 * written out, either plainly or atomically. Nodes made by fromPath() refer to files on disk, and
 * their bytes are fetched when read or written, so several tests change the disk in between. Plain
 * writing adds to what is there, while atomic writing swaps the whole item and must leave either
 * the old or the new state. Results are compared through directory listings, snapshots that map
 * relative paths to bytes, and inode numbers. Failures are expected as FileError with the path the
 * user knows.
 */
#include "Storage/PortableFileWrapper.h"

#include "Foundation/FileError.h"
#include "support/FileTree.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>

#include <sys/stat.h>

namespace vorlane {
namespace {

using test::entries;
using test::readFile;
using test::snapshot;
using test::writeFile;
using Ptr = PortableFileWrapper::Ptr;

using test::inodeOf;

class PortableFileWrapperTest : public ::testing::Test {
protected:
    QString path(const QString& relative) const { return m_dir.filePath(relative); }

    QTemporaryDir m_dir;
};

TEST_F(PortableFileWrapperTest, ReadsAFolderWithHiddenEntriesAndNamesEveryNode)
{
    writeFile(path("Show/project.json"), "{}");
    writeFile(path("Show/.hidden"), "h");
    writeFile(path("Show/Media/a.png"), "png");
    QDir().mkpath(path("Show/Media/empty"));

    const Ptr root = PortableFileWrapper::fromPath(path("Show"));
    ASSERT_TRUE(root->isDirectory());
    EXPECT_FALSE(root->isRegularFile());
    EXPECT_EQ(root->preferredFilename, QStringLiteral("Show"));
    // Asking a folder for bytes is no error but gives nullopt, just as asking a file for children
    // does further down.
    EXPECT_EQ(root->regularFileContents(), std::nullopt);
    const auto children = root->fileWrappers();
    ASSERT_TRUE(children);
    // The three are .hidden, Media and project.json. Qt leaves out names with a leading dot unless
    // told otherwise, so the hidden one is easily lost.
    ASSERT_EQ(children->size(), 3u);
    EXPECT_EQ(children->at(QStringLiteral(".hidden"))->regularFileContents(), QByteArray("h"));
    const Ptr media = children->at(QStringLiteral("Media"));
    EXPECT_EQ(media->preferredFilename, QStringLiteral("Media"));
    const Ptr image = media->fileWrappers()->at(QStringLiteral("a.png"));
    EXPECT_TRUE(image->isRegularFile());
    EXPECT_EQ(image->fileWrappers(), std::nullopt);
    EXPECT_EQ(image->preferredFilename, QStringLiteral("a.png"));
    // An empty folder has an empty map; nullopt would mean that the node is no folder.
    EXPECT_TRUE(media->fileWrappers()->at(QStringLiteral("empty"))->fileWrappers()->empty());
}

TEST_F(PortableFileWrapperTest, AFileNodeReadsItsFileOnlyWhenAsked)
{
    writeFile(path("clip.mov"), "first");
    const Ptr node = PortableFileWrapper::fromPath(path("clip.mov"));
    // Changed after the node was made: reading "second" shows that the node did not keep the bytes
    // it could have read in fromPath().
    writeFile(path("clip.mov"), "second");
    EXPECT_EQ(node->regularFileContents(), QByteArray("second"));

    writeFile(path("clip.mov"), "third");
    node->write(path("copy.mov"));
    EXPECT_EQ(readFile(path("copy.mov")), QByteArray("third"));

    // With its file gone the node remains usable, and reading gives nullopt instead of throwing.
    QFile::remove(path("clip.mov"));
    EXPECT_EQ(node->regularFileContents(), std::nullopt);
}

TEST_F(PortableFileWrapperTest, MissingPathIsNoSuchFile)
{
    try {
        PortableFileWrapper::fromPath(path("nothing"));
        FAIL() << "no error";
    } catch (const FileError& error) {
        EXPECT_EQ(error.kind(), FileError::Kind::notFound);
        EXPECT_EQ(error.path(), path("nothing"));
    }
}

// Saving copies every file node: a pipe would block that for good and a device
// would never end.
TEST_F(PortableFileWrapperTest, OnlyFilesAndFoldersMakeNodes)
{
    writeFile(path("page/index.html"), "<html>");
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("page/pipe")).constData(), 0600), 0);
    // The first row passes the folder but expects the pipe in the error: the message has to name
    // the child that cannot be read, not the item asked for.
    const struct {
        QString item;
        QString named;
    } cases[] = {
        {path("page"), path("page/pipe")},
        {path("page/pipe"), path("page/pipe")},
        {QStringLiteral("/dev/zero"), QStringLiteral("/dev/zero")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item.toStdString());
        try {
            PortableFileWrapper::fromPath(c.item);
            // ADD_FAILURE lets the loop go on to the next row, where FAIL would leave the test.
            ADD_FAILURE() << "no error";
        } catch (const FileError& error) {
            EXPECT_EQ(error, FileError(FileError::Kind::notRegularFile, c.named));
        }
    }
}

TEST_F(PortableFileWrapperTest, ALinkBackIntoItsOwnFolderFailsInsteadOfLooping)
{
    QDir().mkpath(path("page/sub"));
    // Following this link without a check would lead to page/sub/loop/sub/loop and so on without
    // end.
    ASSERT_TRUE(QFile::link(path("page"), path("page/sub/loop")));
    EXPECT_THROW(PortableFileWrapper::fromPath(path("page")), FileError);

    // The same folder reached twice side by side is no loop.
    QDir().mkpath(path("twice/real"));
    writeFile(path("twice/real/x"), "x");
    ASSERT_TRUE(QFile::link(path("twice/real"), path("twice/alias")));
    const Ptr twice = PortableFileWrapper::fromPath(path("twice"));
    // The link is followed and read as a folder with its one file. A loop check that merely
    // remembered all folders seen so far would wrongly reject it.
    EXPECT_EQ(twice->fileWrappers()->at(QStringLiteral("alias"))->fileWrappers()->size(), 1u);
}

TEST_F(PortableFileWrapperTest, ReadingOptionsChangeNothing)
{
    writeFile(path("in/a"), "a");
    writeFile(path("in/b/c"), "c");
    // Covers no bit, one low bit, all bits (-1) and a single high one. Unknown bits must be
    // accepted and make no difference to the tree.
    for (const qint64 raw : {qint64(0), qint64(1), qint64(-1), qint64(0x4000)}) {
        SCOPED_TRACE(raw);
        // Each value gets its own target, such as out0, out-1 and out16384, so no run writes into
        // the result of another.
        const QString out = path(QStringLiteral("out%1").arg(raw));
        PortableFileWrapper::fromPath(path("in"), PortableFileWrapper::ReadingOptions(raw))->write(out);
        EXPECT_EQ(snapshot(out), snapshot(path("in")));
    }
}

TEST_F(PortableFileWrapperTest, ChildrenAreWrittenUnderTheirKeysWhateverTheirPreferredName)
{
    const Ptr named = PortableFileWrapper::regularFile("named");
    named->preferredFilename = QStringLiteral("other.txt");
    const Ptr unnamed = PortableFileWrapper::regularFile("unnamed");
    // directory() fills in the key as preferred name where a child has none, and changes the
    // passed node itself: unnamed becomes plain.txt, while named keeps other.txt. The folder has
    // no key and stays without a name.
    const Ptr folder = PortableFileWrapper::directory({{QStringLiteral("key.txt"), named}, {QStringLiteral("plain.txt"), unnamed}});
    EXPECT_EQ(named->preferredFilename, QStringLiteral("other.txt"));
    EXPECT_EQ(unnamed->preferredFilename, QStringLiteral("plain.txt"));
    EXPECT_EQ(folder->preferredFilename, std::nullopt);

    folder->write(path("out"));
    // The key decides the name on disk, so other.txt does not appear.
    EXPECT_EQ(snapshot(path("out")),
              (std::map<QString, QByteArray>{{QStringLiteral("key.txt"), "named"}, {QStringLiteral("plain.txt"), "unnamed"}}));
}

TEST_F(PortableFileWrapperTest, ANameThatLeavesItsFolderIsNotWritten)
{
    QDir().mkpath(path("out"));
    for (const char* name : {"../escape", "..", "a/b"}) {
        SCOPED_TRACE(name);
        // directory() takes these keys without complaint; they are turned down when written. A key
        // must be a single path component, or a child could land outside the folder it belongs to.
        const Ptr folder = PortableFileWrapper::directory({{QString::fromUtf8(name), PortableFileWrapper::regularFile("x")}});
        EXPECT_THROW(folder->write(path("out/folder")), FileError);
    }
    EXPECT_FALSE(QFile::exists(path("escape")));
    EXPECT_FALSE(QFile::exists(path("out/folder/a/b")));
}

TEST_F(PortableFileWrapperTest, PlainWriteOfAFileNeverOverwrites)
{
    writeFile(path("source"), "new");
    writeFile(path("target"), "old");
    try {
        PortableFileWrapper::fromPath(path("source"))->write(path("target"));
        FAIL() << "no error";
    } catch (const FileError& error) {
        // The system's own error number is passed on, so a caller can tell an existing target from
        // other failures.
        EXPECT_EQ(error.systemError(), EEXIST);
    }
    EXPECT_EQ(readFile(path("target")), QByteArray("old"));

    // Writing into an existing folder adds to it.
    writeFile(path("folder/keep"), "keep");
    // Without the atomic option an existing folder is no conflict: keep stays and add joins it.
    // The atomic option would have removed keep.
    PortableFileWrapper::directory({{QStringLiteral("add"), PortableFileWrapper::regularFile("add")}})->write(path("folder"));
    EXPECT_EQ(entries(path("folder")), (QStringList{QStringLiteral("add"), QStringLiteral("keep")}));
}

TEST_F(PortableFileWrapperTest, AtomicWriteReplacesAFolderAsAWholeAndLeavesNoTemporaryItem)
{
    writeFile(path("Show/old.txt"), "old");
    // Neither this file nor old.txt is in the new tree. Merging instead of replacing would leave
    // them behind, even though both trees have a Media folder.
    writeFile(path("Show/Media/stale"), "stale");
    const Ptr tree = PortableFileWrapper::directory({
        {QStringLiteral("project.json"), PortableFileWrapper::regularFile("{}")},
        {QStringLiteral("Media"), PortableFileWrapper::directory({})},
    });
    tree->write(path("Show"), PortableFileWrapper::atomic);
    // In a snapshot a folder has a trailing slash and empty bytes, which is how the empty Media
    // folder shows up at all.
    EXPECT_EQ(snapshot(path("Show")),
              (std::map<QString, QByteArray>{{QStringLiteral("Media/"), {}}, {QStringLiteral("project.json"), "{}"}}));

    tree->write(path("Fresh"), PortableFileWrapper::atomic);
    // The parent is listed, not the target, since a temporary item left over would lie beside it.
    EXPECT_EQ(entries(m_dir.path()), (QStringList{QStringLiteral("Fresh"), QStringLiteral("Show")}));

    // A file replaced by bytes, and a file replaced by a folder.
    writeFile(path("note.txt"), "old");
    PortableFileWrapper::regularFile("new")->write(path("note.txt"), PortableFileWrapper::atomic);
    EXPECT_EQ(readFile(path("note.txt")), QByteArray("new"));
    // A plain rename cannot put a folder over a file, so this change of type is a case of its own.
    tree->write(path("note.txt"), PortableFileWrapper::atomic);
    EXPECT_TRUE(QFileInfo(path("note.txt")).isDir());
    EXPECT_EQ(entries(m_dir.path()), (QStringList{QStringLiteral("Fresh"), QStringLiteral("Show"), QStringLiteral("note.txt")}));
}

TEST_F(PortableFileWrapperTest, AtomicWriteMakesTheMissingFoldersAboveIt)
{
    // A first project into a documents folder that does not exist yet.
    const Ptr tree = PortableFileWrapper::directory({{QStringLiteral("project.json"), PortableFileWrapper::regularFile("{}")}});
    // Documents is missing here; the file below needs two missing levels, Notes and Notes/a.
    tree->write(path("Documents/Show"), PortableFileWrapper::atomic);
    EXPECT_EQ(snapshot(path("Documents")),
        (std::map<QString, QByteArray>{{QStringLiteral("Show/"), {}}, {QStringLiteral("Show/project.json"), "{}"}}));
    PortableFileWrapper::regularFile("new")->write(path("Notes/a/note.txt"), PortableFileWrapper::atomic);
    EXPECT_EQ(snapshot(path("Notes")), (std::map<QString, QByteArray>{{QStringLiteral("a/"), {}}, {QStringLiteral("a/note.txt"), "new"}}));
}

TEST_F(PortableFileWrapperTest, FailedAtomicWriteKeepsTheOldItemAndRemovesTheTemporaryOne)
{
    writeFile(path("Show/project.json"), "old");
    writeFile(path("vanishing.mov"), "clip");
    const Ptr tree = PortableFileWrapper::directory({
        {QStringLiteral("project.json"), PortableFileWrapper::regularFile("new")},
        {QStringLiteral("vanishing.mov"), PortableFileWrapper::fromPath(path("vanishing.mov"))},
    });
    // The node was made while the file existed, so the tree is in order until write() has to copy
    // the clip. The failure thus comes while the new content is being put together, and Show must
    // not have been touched by then.
    QFile::remove(path("vanishing.mov"));
    EXPECT_THROW(tree->write(path("Show"), PortableFileWrapper::atomic), FileError);
    // One entry left means that the old folder is still there and the half-filled new one is gone.
    EXPECT_EQ(entries(m_dir.path()), QStringList{QStringLiteral("Show")});
    EXPECT_EQ(snapshot(path("Show")), (std::map<QString, QByteArray>{{QStringLiteral("project.json"), "old"}}));
}

TEST_F(PortableFileWrapperTest, FailedAtomicWriteNamesTheItemBeingSavedNotItsTemporaryCopy)
{
    // A file where the folder to save into should be: the hidden temporary item
    // cannot be made, and the message must still name what the user saves.
    writeFile(path("Documents"), "not a folder");
    const Ptr tree = PortableFileWrapper::directory({{QStringLiteral("project.json"), PortableFileWrapper::regularFile("new")}});
    try {
        tree->write(path("Documents/Show"), PortableFileWrapper::atomic);
        FAIL() << "written into a file";
    } catch (const FileError& error) {
        // The caller must get the target it passed in, although the step that fails concerns a
        // temporary item under another name.
        EXPECT_EQ(error.path(), path("Documents/Show"));
    }

    // Inside the saved folder the failing item keeps its place in it.
    const Ptr nested = PortableFileWrapper::directory(
        {{QStringLiteral("Media"), PortableFileWrapper::directory({{QStringLiteral("a/b"), PortableFileWrapper::regularFile("x")}})}});
    try {
        nested->write(path("Show"), PortableFileWrapper::atomic);
        ADD_FAILURE() << "wrote a name that is no single path component";
    } catch (const FileError& error) {
        EXPECT_EQ(error.path(), path("Show/Media/a/b"));
    }
    // Show is absent as well: a failed first save leaves no partial folder at the target.
    EXPECT_EQ(entries(m_dir.path()), QStringList{QStringLiteral("Documents")});
}

TEST_F(PortableFileWrapperTest, FilesFromTheReplacedItemAreLinkedOthersCopied)
{
    writeFile(path("Show/Media/clip.mov"), "clip");
    writeFile(path("outside.mov"), "outside");
    const Ptr old = PortableFileWrapper::fromPath(path("Show"));
    // The inode numbers are taken before the write. The same number afterwards means a hard link
    // to the same data, a different one means a new copy.
    const ino_t clip = inodeOf(path("Show/Media/clip.mov"));
    const ino_t outside = inodeOf(path("outside.mov"));

    // Clip.mov reuses the node from the tree read out of Show, while outside.mov is read from
    // beside it. The origin of the file decides whether it is linked or copied.
    const Ptr tree = PortableFileWrapper::directory({
        {QStringLiteral("Media"),
         PortableFileWrapper::directory({
             {QStringLiteral("clip.mov"), old->fileWrappers()->at(QStringLiteral("Media"))->fileWrappers()->at(QStringLiteral("clip.mov"))},
             {QStringLiteral("outside.mov"), PortableFileWrapper::fromPath(path("outside.mov"))},
         })},
    });
    // The third argument names the item whose files may be linked. It is the target too, so the
    // clip must live on while its old folder is replaced. The outside file is copied, since a link
    // would let later edits to it in place reach into the package.
    tree->write(path("Show"), PortableFileWrapper::atomic, path("Show"));
    EXPECT_EQ(inodeOf(path("Show/Media/clip.mov")), clip);
    EXPECT_NE(inodeOf(path("Show/Media/outside.mov")), outside);
    EXPECT_EQ(readFile(path("Show/Media/outside.mov")), QByteArray("outside"));

    // Without the original, everything is copied.
    tree->write(path("Copy"), PortableFileWrapper::atomic);
    EXPECT_NE(inodeOf(path("Copy/Media/clip.mov")), clip);
    EXPECT_EQ(readFile(path("Copy/Media/clip.mov")), QByteArray("clip"));
}

TEST(OptionSetTest, CombinesLikeBits)
{
    using Options = PortableFileWrapper::WritingOptions;
    // A bit beside atomic. The checks below fix atomic at 1: together they make 3, 3 without 2 is
    // atomic again, and 3 & 2 leaves 2.
    const Options two(2);
    const Options both{PortableFileWrapper::atomic, two};
    EXPECT_EQ(both.rawValue, 3);
    EXPECT_TRUE(both.contains(PortableFileWrapper::atomic));
    EXPECT_FALSE(two.contains(PortableFileWrapper::atomic));
    EXPECT_EQ(both - two, PortableFileWrapper::atomic);
    EXPECT_EQ(both & two, two);
    EXPECT_EQ(PortableFileWrapper::atomic | two, both);
    // The empty set is contained in itself, so contains() has to compare bits and not ask whether
    // some bit is shared.
    EXPECT_TRUE(Options().contains(Options()));
}

} // namespace
} // namespace vorlane
