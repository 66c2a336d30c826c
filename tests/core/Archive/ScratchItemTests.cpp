/*
 * Checks how scratch items are named, protected while a job runs and removed once abandoned. The
 * fixture gives each test a fresh temporary folder. The main removal test fills it with leftovers,
 * held items and near misses, calls removeAbandoned once per kind, then compares the returned
 * counts and what is left on disk. Protection rests on flock: an item whose lock is held counts as
 * in use, and HeldLock plays the job that holds it.
 */
#include "Archive/ScratchItem.h"

#include "Foundation/Uuid.h"
#include "support/FileTree.h"
#include "support/QtPrinters.h"
#include "support/Utf8.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <unistd.h>

namespace vorlane {
namespace {

using test::entries;
using test::readFile;
using test::writeFile;
using ItemKind = ScratchItem::Kind;

using test::u;

// The default id is created anew at each call, so calls without an argument never share a name
// within a test.
QString partName(const QUuid& id = QUuid::createUuid())
{
    return u(".") + uuidText(id) + u(".vorlane-part");
}

QString importName(const QUuid& id = QUuid::createUuid())
{
    return u(".vorlane-import-") + uuidText(id);
}

// Holds an flock on a path as another running job would.
class HeldLock {
public:
    // A read-only descriptor is enough for flock and can also be opened on a folder, so this class
    // holds archive parts and import folders alike.
    explicit HeldLock(const QString& path)
        : m_fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC))
    {
        EXPECT_GE(m_fd, 0);
        // An flock belongs to the open file description, not to the process, so it conflicts with
        // a separate open of the same path even inside this test program. LOCK_NB turns a lock
        // that is already taken into a failed expectation instead of a hang.
        EXPECT_EQ(::flock(m_fd, LOCK_EX | LOCK_NB), 0);
    }
    ~HeldLock() { ::close(m_fd); }
    // A copy would close the same descriptor a second time and drop the lock early.
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;

private:
    int m_fd;
};

class ScratchItemTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
};

TEST_F(ScratchItemTest, NamesAreExactlyOurPattern)
{
    const QString id = uuidText(QUuid::createUuid());
    // The lower-case rows rely on uuidText writing its hex digits in upper case. Replacing '-' by
    // 'x' keeps the length, so a check of length, prefix and suffix alone would let that row
    // through.
    const struct {
        ItemKind kind;
        QString name;
        bool matches;
    } cases[] = {
        {ItemKind::archivePart, u(".") + id + u(".vorlane-part"), true},
        {ItemKind::archivePart, u(".") + id.toLower() + u(".vorlane-part"), false},
        {ItemKind::archivePart, id + u(".vorlane-part"), false},
        {ItemKind::archivePart, u(".") + id + u(".vorlane-part.bak"), false},
        {ItemKind::archivePart, u(".{") + id + u("}.vorlane-part"), false},
        {ItemKind::archivePart, u(".") + QString(id).replace(u'-', u'x') + u(".vorlane-part"), false},
        {ItemKind::archivePart, u(".vorlane-import-") + id, false},
        {ItemKind::importFolder, u(".vorlane-import-") + id, true},
        {ItemKind::importFolder, u(".vorlane-import-") + id + u("x"), false},
        {ItemKind::importFolder, u(".vorlane-import-") + id.toLower(), false},
        {ItemKind::importFolder, u("vorlane-import-") + id, false},
        {ItemKind::importFolder, u(".vorlane-import-"), false},
        {ItemKind::importFolder, u(".") + id + u(".vorlane-part"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(ScratchItem::isNameOf(c.kind, c.name), c.matches);
    }
}

TEST_F(ScratchItemTest, ARunningJobsItemIsNeverTakenForALeftover)
{
    for (const ItemKind kind : {ItemKind::archivePart, ItemKind::importFolder}) {
        SCOPED_TRACE(int(kind));
        QString itemPath;
        {
            // The item's lifetime is this inner block: removeAbandoned has to spare it before the
            // closing brace, and its destructor has to delete it there.
            const ScratchItem item = ScratchItem::create(m_dir.path(), kind);
            itemPath = item.path();
            EXPECT_TRUE(ScratchItem::isNameOf(kind, QFileInfo(itemPath).fileName()));
            EXPECT_EQ(QFileInfo(itemPath).isDir(), kind == ItemKind::importFolder);
            if (kind == ItemKind::importFolder) {
                // With a file inside, the folder can only go away at the end of the block if its
                // removal is recursive.
                writeFile(itemPath + u("/project.json"), "{}");
            }
            EXPECT_EQ(ScratchItem::removeAbandoned(m_dir.path(), kind), 0);
            EXPECT_TRUE(QFileInfo::exists(itemPath));
        }
        EXPECT_FALSE(QFileInfo::exists(itemPath)) << "removed when its job ends";
        EXPECT_EQ(entries(m_dir.path()), QStringList());
    }
}

TEST_F(ScratchItemTest, RemovesOnlyUnheldItemsOfExactlyOurPatternAndType)
{
    QTemporaryDir outside;
    writeFile(outside.filePath(u("kept.txt")), "outside");

    // Leftovers of killed jobs.
    const QString abandonedPart = partName();
    // Nothing locks this file, which is what makes it a leftover although its name equals that of
    // a running job's item.
    writeFile(path(abandonedPart), "half an archive");
    const QString abandonedImport = importName();
    writeFile(path(abandonedImport + u("/Media/Seite.web/index.html")), "<html>");
    writeFile(path(abandonedImport + u("/project.json")), "{}");
    // Held by jobs that are still running.
    const QString heldPart = partName();
    writeFile(path(heldPart), "being written");
    const HeldLock partLock(path(heldPart));
    const QString heldImport = importName();
    QDir().mkpath(path(heldImport + u("/Media")));
    const HeldLock importLock(path(heldImport));
    // Not ours: other names, other types, links.
    const QString id = uuidText(QUuid::createUuid());
    const QStringList others = {u(".") + id.toLower() + u(".vorlane-part"), u(".") + id + u(".vorlane-part.bak"),
        u(".vorlane-import-") + id + u("x"), u(".vorlane-import-Show"), u("Show.vorlane"), u(".") + id + u(".part")};
    for (const QString& name : others) {
        writeFile(path(name), "keep");
    }
    // These four carry a valid name on the wrong type: a folder as a part, a file as an import,
    // and a link for each kind.
    const QString folderAsPart = partName();
    QDir().mkpath(path(folderAsPart));
    const QString fileAsImport = importName();
    writeFile(path(fileAsImport), "keep");
    const QString linkAsPart = partName();
    QFile::link(outside.filePath(u("kept.txt")), path(linkAsPart));
    const QString linkAsImport = importName();
    QFile::link(outside.path(), path(linkAsImport));

    // The result counts items, not files: the abandoned import holds two files and still adds 1.
    EXPECT_EQ(ScratchItem::removeAbandoned(m_dir.path(), ItemKind::archivePart), 1);
    EXPECT_EQ(ScratchItem::removeAbandoned(m_dir.path(), ItemKind::importFolder), 1);

    // The lists are compared element by element, so the expected names have to be sorted as well.
    QStringList expected = others;
    expected << heldPart << heldImport << folderAsPart << fileAsImport << linkAsPart << linkAsImport;
    expected.sort();
    EXPECT_EQ(entries(m_dir.path()), expected);
    // Following either link would have removed or emptied something in the outside folder.
    EXPECT_EQ(readFile(outside.filePath(u("kept.txt"))), "outside");
    // A held folder must also keep its content, not just its own name.
    EXPECT_EQ(entries(path(heldImport)), QStringList({u("Media")}));
}

TEST_F(ScratchItemTest, AMissingFolderHasNothingToRemove)
{
    EXPECT_EQ(ScratchItem::removeAbandoned(path(u("fehlt")), ItemKind::archivePart), 0);
}

} // namespace
} // namespace vorlane
