#include "Storage/TemporaryItem.h"

#include "Foundation/FileError.h"
#include "Storage/FileReplacement.h"
#include "Storage/ProjectDocument.h"
#include "support/FakeWebArchiveUnpacker.h"
#include "support/FileTree.h"
#include "support/Utf8.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace vorlane {
namespace {

using test::entries;
using test::writeFile;

using test::u;

const char* const staleFolder = ".6F2D1C5E-0B7A-4C8E-9A1D-3E5F7A9B1C2D.part";
const char* const staleFile = ".0B7A6F2D-1C5E-4C8E-9A1D-3E5F7A9B1C2D.part";

class TemporaryItemTest : public ::testing::Test {
protected:
    QString path(const char* relative) const { return m_dir.filePath(u(relative)); }

    QTemporaryDir m_dir;
};

TEST_F(TemporaryItemTest, NamesAreExactlyOfOurPattern)
{
    EXPECT_TRUE(TemporaryItem::isTemporaryName(u(staleFolder)));
    for (const char* name : {"6F2D1C5E-0B7A-4C8E-9A1D-3E5F7A9B1C2D.part", ".6f2d1c5e-0b7a-4c8e-9a1d-3e5f7a9b1c2d.part",
             ".6F2D1C5E-0B7A-4C8E-9A1D-3E5F7A9B1C2D.part.bak", "x.6F2D1C5E-0B7A-4C8E-9A1D-3E5F7A9B1C2D.part",
             ".{6F2D1C5E-0B7A-4C8E-9A1D-3E5F7A9B1C2D}.part", ".6F2D1C5E-0B7A-4C8E-9A1D-3E5F7A9B1C2D.vorlane-part",
             ".part"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(TemporaryItem::isTemporaryName(u(name)));
    }
}

// What 300 interrupted saves left: hidden copies of the package (with hard
// links that keep deleted media on disk). The next save into that folder takes
// them away, and only them.
TEST_F(TemporaryItemTest, ASaveRemovesTheTemporaryItemsOfInterruptedSavesAndNothingElse)
{
    writeFile(path("Show.vellamoor/project.json"), "{}");
    writeFile(path(staleFolder) + u("/Media/clip.mov"), "clip");
    ASSERT_EQ(::link(QFile::encodeName(path(staleFolder) + u("/Media/clip.mov")).constData(),
                  QFile::encodeName(path("kept-by-link.mov")).constData()),
        0);
    writeFile(path(staleFile), "half a file");
    // Look-alikes and a link of our very name into another folder stay.
    writeFile(path(".6f2d1c5e-0b7a-4c8e-9a1d-3e5f7a9b1c2d.part"), "lower case");
    writeFile(path("notes.part"), "notes");
    writeFile(path("elsewhere/precious.txt"), "precious");
    ASSERT_TRUE(QFile::link(path("elsewhere"), path(".1C5E6F2D-0B7A-4C8E-9A1D-3E5F7A9B1C2D.part")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path(".2C5E6F2D-0B7A-4C8E-9A1D-3E5F7A9B1C2D.part")).constData(), 0600), 0);

    ProjectDocument().save(path("Show.vellamoor"));

    EXPECT_EQ(entries(m_dir.path()),
        (QStringList{u(".1C5E6F2D-0B7A-4C8E-9A1D-3E5F7A9B1C2D.part"), u(".2C5E6F2D-0B7A-4C8E-9A1D-3E5F7A9B1C2D.part"),
            u(".6f2d1c5e-0b7a-4c8e-9a1d-3e5f7a9b1c2d.part"), u("Show.vellamoor"), u("elsewhere"), u("kept-by-link.mov"),
            u("notes.part")}));
    EXPECT_EQ(test::readFile(path("elsewhere/precious.txt")), "precious");
    EXPECT_EQ(test::readFile(path("kept-by-link.mov")), "clip");
}

// Two saves into one folder at once (two packages side by side): the clean-up
// of one must not take the other's half-written package away.
TEST_F(TemporaryItemTest, AnItemThatARunningSaveHoldsIsLeftAlone)
{
    for (const auto kind : {TemporaryItem::Kind::folder, TemporaryItem::Kind::file}) {
        SCOPED_TRACE(static_cast<int>(kind));
        QString held;
        {
            const TemporaryItem running = TemporaryItem::create(m_dir.path(), kind);
            held = running.path();
            ASSERT_TRUE(TemporaryItem::isTemporaryName(QFileInfo(held).fileName()));
            EXPECT_EQ(TemporaryItem::removeStale(m_dir.path()), 0);
            EXPECT_TRUE(FileReplacement::itemExists(held));
        }
        // Its writer gone (as after a crash), the item is stale.
        EXPECT_EQ(TemporaryItem::removeStale(m_dir.path()), 1);
        EXPECT_FALSE(FileReplacement::itemExists(held));
    }
}

TEST_F(TemporaryItemTest, AnAtomicFileWriteLeavesNoTemporaryItem)
{
    writeFile(path("note.txt"), "old");
    PortableFileWrapper::regularFile("new")->write(path("note.txt"), PortableFileWrapper::atomic);
    PortableFileWrapper::fromPath(path("note.txt"))->write(path("copy.txt"), PortableFileWrapper::atomic);
    EXPECT_EQ(test::readFile(path("note.txt")), "new");
    EXPECT_EQ(test::readFile(path("copy.txt")), "new");
    EXPECT_EQ(entries(m_dir.path()), (QStringList{u("copy.txt"), u("note.txt")}));
}

TEST_F(TemporaryItemTest, AFolderThatCannotTakeItemsIsAFileErrorNamingIt)
{
    EXPECT_THROW(TemporaryItem::create(path("missing"), TemporaryItem::Kind::folder), FileError);
}

// A power cut after the swap must not lose entries of the new package: every
// folder written is flushed after its entries, and the package's folder after
// the swap.
TEST_F(TemporaryItemTest, ASaveFlushesEveryFolderItWritesAndTheSwap)
{
    QStringList synced;
    FileReplacement::setSyncObserver([&](const QString& path, FileReplacement::Synced what) {
        if (what == FileReplacement::Synced::folder) {
            synced << path;
        }
    });
    ProjectDocument document;
    writeFile(path("site/index.html"), "<html>");
    writeFile(path("site/css/site.css"), "body{}");
    test::FakeWebArchiveUnpacker unpacker;
    document.importMedia({path("site")}, 0, unpacker);
    document.save(path("Show.vellamoor"));
    FileReplacement::setSyncObserver({});

    ASSERT_FALSE(synced.isEmpty());
    EXPECT_EQ(synced.constLast(), QDir::cleanPath(m_dir.path()));
    const QString temporary = synced.constFirst().section(u'/', 0, QDir::cleanPath(m_dir.path()).count(u'/') + 1);
    ASSERT_TRUE(TemporaryItem::isTemporaryName(QFileInfo(temporary).fileName())) << temporary.toStdString();
    const QString web = temporary + u("/Media/") + document.project.media[0].fileName;
    const QStringList written = {web + u("/css"), web, temporary + u("/Media"), temporary};
    // Inner folders before the folders that hold them, all before the swap.
    qsizetype previous = -1;
    for (const QString& folder : written) {
        SCOPED_TRACE(folder.toStdString());
        const qsizetype at = synced.indexOf(folder);
        ASSERT_GE(at, 0);
        EXPECT_GT(at, previous);
        previous = at;
    }
    EXPECT_LT(previous, synced.size() - 1);
}

} // namespace
} // namespace vorlane
