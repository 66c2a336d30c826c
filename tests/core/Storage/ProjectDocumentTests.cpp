/*
 * Puts a project document through its life on a real disk: new, filled by import, drop or typed
 * address, saved, reopened, converted from the old format, and met with damaged, unreadable,
 * oversized or half-replaced packages. Cases begin with an empty document, with savedShow() or
 * with a package written by hand, then compare what open() or save() made of it. Bytes show what a
 * save wrote, inode numbers whether a file was linked or copied, and the thrown error which check
 * refused a package. A document just saved and one read back by open() resolve their media to
 * different places, so it matters which of the two a test holds.
 */
#include "Storage/ProjectDocument.h"

#include "Foundation/FileError.h"
#include "Foundation/Json.h"
#include "Foundation/Uuid.h"
#include "Storage/FileReplacement.h"
#include "Storage/MediaError.h"
#include "Storage/PortableFileWrapper.h"
#include "Storage/ProjectCodec.h"
#include "Storage/ProjectError.h"
#include "Storage/ProjectPackage.h"
#include "support/FakeWebArchiveUnpacker.h"
#include "support/FileTree.h"
#include "support/Unprivileged.h"
#include "support/Utf8.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vorlane {
namespace {

using test::entries;
using test::readFile;
using test::snapshot;
using test::writeFile;

using test::u;

using test::inodeOf;

// One group with one entry, whose medium is described nowhere in the text. The tests compare the
// backup with these very bytes, so line breaks and indentation count as well.
const QByteArray formatOne = R"({"schemaVersion": 1, "groups": [
    {"id": "00000000-0000-0000-0000-000000000030", "name": "Alt", "entries": [
        {"id": "00000000-0000-0000-0000-000000000020", "mediumID": "00000000-0000-0000-0000-000000000010"}]}]})";

class ProjectDocumentTest : public ::testing::Test {
protected:
    QString path(const char* relative) const { return m_dir.filePath(u(relative)); }
    QString package() const { return path("Show.vellamoor"); }
    // Writes the file and hands back its path, so that it can stand inside an import list. The
    // default content "x" is no real picture, yet "a.png" imports and "Notizen.txt" does not: the
    // extension decides.
    QString file(const char* relative, const QByteArray& bytes = "x") const
    {
        writeFile(path(relative), bytes);
        return path(relative);
    }
    // A saved package with a picture and a video, each used by a cue.
    ProjectDocument savedShow()
    {
        ProjectDocument document;
        // Picture first, video second. The import keeps this order, so tests may take media[0] and
        // cues[0] for the picture and media[1] for the video.
        const auto result = document.importMedia({file("Bühne.png", "png"), file("Film.mov", "mov")}, 0, m_unpacker);
        // EXPECT instead of ASSERT, because a fatal assertion returns without a value and so
        // cannot stand in a function that returns a document.
        EXPECT_TRUE(result.failures.empty());
        for (const Medium& medium : result.media) {
            document.project.cues.emplace_back(QUuid::createUuid(), document.project.nextCueNumber(), medium.id, std::nullopt);
        }
        document.save(package());
        // Read back instead of returned as it is: the document that was just saved still resolves
        // its media to the imported originals, while the opened one finds them inside the package.
        return ProjectDocument::open(package());
    }

    // Must stay declared before m_dir. Members are built in this order, so m_dir is created inside
    // the redirected folder, and it is destroyed before m_temp.
    test::RedirectedTempPath m_temp;
    QTemporaryDir m_dir;
    test::FakeWebArchiveUnpacker m_unpacker;
};

TEST_F(ProjectDocumentTest, ANewDocumentIsTheDefaultProject)
{
    const ProjectDocument document;
    EXPECT_TRUE(document.project.media.empty());
    EXPECT_TRUE(document.project.cues.empty());
    // The one list that does not start empty: a new project already has an output.
    EXPECT_EQ(document.project.outputs.size(), 1u);
    EXPECT_TRUE(document.media.files.empty());
    EXPECT_EQ(document.v1Backup, std::nullopt);
    EXPECT_FALSE(document.isConvertedFromFormat1);
    EXPECT_EQ(ProjectDocument::readableContentTypes(), QStringList{u("de.ostravelk.vellamoor")});
}

TEST_F(ProjectDocumentTest, SavesAndOpensAPackage)
{
    ProjectDocument document;
    document.importMedia({file("Bühne.png", "png")}, 0, m_unpacker);
    document.project.cues.emplace_back(QUuid::createUuid(), u("1"), document.project.media[0].id, std::nullopt);
    document.save(package());

    // A reference into the document's own list. It stays valid because no medium is added or
    // removed after this point.
    const Medium& medium = document.project.media[0];
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces. The list also shows that a project which was not converted gets no
    // "project.v1.json".
    EXPECT_EQ(entries(package()), (QStringList{u("Media"), u("project.json")}));
    EXPECT_EQ(entries(package() + u("/Media")), QStringList{medium.fileName});
    EXPECT_EQ(readFile(package() + u("/Media/") + medium.fileName), QByteArray("png"));
    EXPECT_EQ(readFile(package() + u("/project.json")), ProjectCodec::encode(document.project));
    // The import left its original in place, and the save left no temporary item beside the
    // package.
    EXPECT_EQ(entries(m_dir.path()), (QStringList{u("Bühne.png"), u("Show.vellamoor")}));

    // The saved document still plays the file from where it came.
    EXPECT_EQ(document.media.url(medium, package()), path("Bühne.png"));

    const ProjectDocument opened = ProjectDocument::open(package());
    EXPECT_EQ(opened.project, document.project);
    EXPECT_FALSE(opened.isConvertedFromFormat1);
    EXPECT_EQ(opened.v1Backup, std::nullopt);
    EXPECT_EQ(opened.media.url(medium, package()), package() + u("/Media/") + medium.fileName);
    EXPECT_EQ(opened.media.sessionFiles, std::set<QString>{medium.fileName});
}

TEST_F(ProjectDocumentTest, AResaveWritesExactlyThePackageEntries)
{
    const ProjectDocument show = savedShow();
    writeFile(package() + u("/notes.txt"), "unknown");
    writeFile(package() + u("/Media/orphan.png"), "no medium uses it");
    QDir().mkpath(package() + u("/.cache"));
    const QByteArray project = readFile(package() + u("/project.json"));

    // Neither stray file nor the hidden folder survives, because a save builds a fresh package
    // from the document and puts it in place of the old one instead of updating that in place.
    ProjectDocument::open(package()).save(package());
    // A folder appears in a snapshot under a key ending in a slash, with empty content. The
    // project bytes read before the save are expected again, so decoding and encoding must not
    // change them.
    std::map<QString, QByteArray> expected{{u("Media/"), {}}, {u("project.json"), project}};
    for (const Medium& medium : show.project.media) {
        // These are the contents savedShow() wrote, "png" into the picture and "mov" into the
        // video.
        expected[u("Media/") + medium.fileName] = medium.kind == Medium::Kind::image ? "png" : "mov";
    }
    EXPECT_EQ(snapshot(package()), expected);
}

TEST_F(ProjectDocumentTest, AFormatOnePackageKeepsItsOldFileByteForByte)
{
    writeFile(package() + u("/project.json"), formatOne);
    ProjectDocument converted = ProjectDocument::open(package());
    EXPECT_TRUE(converted.isConvertedFromFormat1);
    // The old bytes are held in memory from opening on; the file "project.v1.json" appears with
    // the first save.
    EXPECT_EQ(converted.v1Backup, formatOne);
    EXPECT_EQ(converted.project.groups.size(), 1u);

    converted.save(package());
    EXPECT_EQ(entries(package()), (QStringList{u("Media"), u("project.json"), u("project.v1.json")}));
    EXPECT_EQ(readFile(package() + u("/project.v1.json")), formatOne);
    EXPECT_EQ(ProjectCodec::schemaVersion(readFile(package() + u("/project.json"))), 2);

    // The first round opens what the converted document saved, the second what a reopened one
    // saved. By then "project.json" has format 2, so the backup must come from "project.v1.json"
    // and be carried along through open and save.
    for (int save = 0; save < 2; ++save) {
        SCOPED_TRACE(save);
        const ProjectDocument reopened = ProjectDocument::open(package());
        EXPECT_FALSE(reopened.isConvertedFromFormat1);
        EXPECT_EQ(reopened.v1Backup, formatOne);
        EXPECT_EQ(reopened.project, converted.project);
        reopened.save(package());
        EXPECT_EQ(readFile(package() + u("/project.v1.json")), formatOne);
    }
}

TEST_F(ProjectDocumentTest, AMissingMediaFolderIsCreatedOnSave)
{
    // Serves as input and as expected output: an empty project must be written back with the same
    // bytes it was read from.
    const QByteArray empty = ProjectCodec::encode(Project());
    writeFile(package() + u("/project.json"), empty);
    const ProjectDocument document = ProjectDocument::open(package());
    EXPECT_TRUE(document.media.files.empty());
    document.save(package());
    EXPECT_EQ(snapshot(package()), (std::map<QString, QByteArray>{{u("Media/"), {}}, {u("project.json"), empty}}));

    // A file named "Media" is no media folder either.
    writeFile(path("Other.vellamoor/project.json"), ProjectCodec::encode(Project()));
    writeFile(path("Other.vellamoor/Media"), "not a folder");
    EXPECT_TRUE(ProjectDocument::open(path("Other.vellamoor")).media.files.empty());
}

TEST_F(ProjectDocumentTest, APackageWithoutAProjectFileIsDamaged)
{
    QDir().mkpath(path("Folder.vellamoor/project.json"));
    QDir().mkpath(path("Empty.vellamoor/Media"));
    writeFile(path("Plain.vellamoor"), "a file, not a package");
    // Three ways to lack the file: "project.json" is a folder, it is absent, or the package itself
    // is a plain file. They end in the same error.
    for (const char* name : {"Folder.vellamoor", "Empty.vellamoor", "Plain.vellamoor"}) {
        SCOPED_TRACE(name);
        try {
            ProjectDocument::open(path(name));
            // FAIL() leaves the whole test, so the names after this one are not tried.
            FAIL() << "opened";
        } catch (const ProjectError& error) {
            EXPECT_EQ(error, ProjectError::missingProjectFile());
            EXPECT_EQ(error.description(), u("Die Projektdatei ist beschädigt: project.json fehlt."));
        }
    }
    // Nothing at the path at all is no damaged package, hence another error type than above.
    EXPECT_THROW(ProjectDocument::open(path("Nothing.vellamoor")), FileError);

    // The number under "cues" could not be decoded as a list. That newerSchema is reported shows
    // that the version is checked before the rest of the content.
    writeFile(path("Newer.vellamoor/project.json"), R"({"schemaVersion": 6, "cues": 1})");
    try {
        ProjectDocument::open(path("Newer.vellamoor"));
        FAIL() << "opened";
    } catch (const ProjectError& error) {
        EXPECT_EQ(error, ProjectError::newerSchema(6));
    }
}

// The bytes this process has read through read() so far.
qint64 bytesRead()
{
    // Linux counts here what read calls returned, whether it came from the disk or from the cache.
    // If the file cannot be opened, both readings are -1 and their difference is 0, which fails
    // the cases that expect a full read.
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : io.readAll().split('\n')) {
        if (line.startsWith("rchar:")) {
            // Cuts off the six characters of "rchar:", so "rchar: 4096" becomes " 4096" and then
            // 4096.
            return line.mid(6).trimmed().toLongLong();
        }
    }
    return -1;
}

// A gigabyte of zeros (a sparse file, or a damaged one) was read in full
// before decoding refused it, taking seconds and as much memory.
TEST_F(ProjectDocumentTest, AProjectFileThatIsNoJsonObjectIsRefusedAfterItsFirstBytes)
{
    ProjectDocument().save(package());
    const QString projectFile = package() + u("/project.json");
    struct Case {
        const char* label;
        QByteArray start;
        bool isRefused;
    };
    // The first byte after blanks or a byte order mark decides: an opening brace lets the file
    // through, anything else here is refused. The zeros are built with a length, because a plain
    // literal would end at its first zero byte.
    const Case cases[] = {
        {"zeros", QByteArray(16, '\0'), true},
        {"an array", "[", true},
        {"text", "  \r\n\tnull", true},
        {"blanks, then an object", "  \r\n\t{", false},
        {"a byte order mark, then an object", "\xEF\xBB\xBF{", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        {
            // The inner block closes the file before the document is opened, so that buffered
            // bytes have reached it by then.
            QFile file(projectFile);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(c.start);
            // The rest is a hole: zeros that take no room on the disk.
            ASSERT_TRUE(file.resize(qint64(64) << 20));
        }
        const qint64 before = bytesRead();
        try {
            ProjectDocument::open(package());
            // Does not leave the test as FAIL() would, so the bytes are still measured and the
            // remaining cases run.
            ADD_FAILURE() << "opened";
        } catch (const DecodingError& error) {
            // Holds for the accepted starts too, since the zeros after the brace are no JSON. The
            // error is the same either way, and just the number of bytes read tells an early
            // refusal from a late one.
            EXPECT_EQ(error.kind(), DecodingError::Kind::dataCorrupted);
        }
        const qint64 read = bytesRead() - before;
        if (c.isRefused) {
            // One MiB of a 64 MiB file. The margin takes in other reads between the two
            // measurements, such as that of the counter itself.
            EXPECT_LT(read, qint64(1) << 20) << "bytes read before refusing";
        } else {
            EXPECT_GE(read, qint64(64) << 20) << "an object is read in full";
        }
    }
}

// A project file that cannot be read for want of permission was reported as
// missing, which sends the user looking for a file that is there.
TEST_F(ProjectDocumentTest, AProjectFileWithoutReadPermissionIsNamedAsSuch)
{
    ProjectDocument().save(package());
    // Mode 0200 leaves the owner write permission alone. Root would read the file all the same,
    // which is why the opening below runs without privileges.
    ASSERT_EQ(::chmod(QFile::encodeName(package() + u("/project.json")).constData(), 0200), 0);
    // The test's folder lies in the redirected temporary folder.
    test::handToUnprivileged(QFile::encodeName(m_temp.path()).constData());
    const QString packagePath = package();
    // The callback answers with a number, and the number names the check that failed: 1 means the
    // package opened, 2 another kind of error, 3 another path, 4 a text without the expected word,
    // 5 an error of another type.
    EXPECT_EQ(test::runUnprivileged([&] {
        try {
            ProjectDocument::open(packagePath);
        } catch (const FileError& error) {
            if (error.kind() != FileError::Kind::noPermission) {
                return 2;
            }
            if (error.path() != packagePath + u("/project.json")) {
                return 3;
            }
            return error.description().contains(u("Zugriffsberechtigung")) ? 0 : 4;
        } catch (const Error&) {
            return 5;
        }
        return 1;
    }),
        0);
}

// Opening reads "project.json" whole: a hostile package could exhaust the
// memory. Above the limit (1 GiB, far above any show saved) it is refused
// before anything is read (the fixtures are sparse files).
TEST_F(ProjectDocumentTest, AProjectFileAboveTheLimitIsRefusedUnread)
{
    // The limit holds for the backup as well as for the project file. The first is there after
    // save(), the second is created by O_CREAT, and the message names "project.json" in both
    // rounds.
    for (const char* name : {"project.json", "project.v1.json"}) {
        SCOPED_TRACE(name);
        ProjectDocument().save(package());
        const QByteArray file = QFile::encodeName(package() + u("/") + u(name));
        const int fd = ::open(file.constData(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        // Makes the file one byte longer than allowed without writing any data, so its length
        // alone must lead to the refusal.
        ASSERT_EQ(::ftruncate(fd, ProjectPackage::projectFileSizeLimit + 1), 0);
        ::close(fd);
        try {
            ProjectDocument::open(package());
            FAIL() << "opened";
        } catch (const ProjectError& error) {
            EXPECT_EQ(error, ProjectError::projectFileTooLarge());
            EXPECT_EQ(error.description(), u("Die Projektdatei ist zu groß: project.json darf höchstens 1 GB umfassen."));
        }
        // Takes the oversized file away, so that the next round and the check after the loop start
        // from a fresh package.
        FileReplacement::removeItem(package());
    }
    // At the limit it is read, one byte above it is not; a small limit shows
    // it without reading a whole gigabyte.
    ProjectDocument().save(package());
    const qint64 size = QFileInfo(package() + u("/project.json")).size();
    EXPECT_NO_THROW(ProjectPackage::read(*PortableFileWrapper::fromPath(package()), size));
    EXPECT_THROW(ProjectPackage::read(*PortableFileWrapper::fromPath(package()), size - 1), ProjectError);
}

TEST_F(ProjectDocumentTest, SavingLinksTheUnchangedMediaInsteadOfCopyingThem)
{
    ProjectDocument show = savedShow();
    // Equal inode numbers mean the same file under a new name, that is a hard link. The old
    // package still exists while the new one is written, so a copy could not get the same number
    // by chance.
    std::vector<ino_t> before;
    for (const Medium& medium : show.project.media) {
        before.push_back(inodeOf(package() + u("/Media/") + medium.fileName));
    }
    show.project.cues[0].name = u("Geändert");
    show.save(package());
    for (size_t i = 0; i < show.project.media.size(); ++i) {
        EXPECT_EQ(inodeOf(package() + u("/Media/") + show.project.media[i].fileName), before[i]);
    }
    // Proves that the save took place; unchanged inodes alone would also be found if nothing had
    // been written.
    EXPECT_EQ(ProjectDocument::open(package()).project.cues[0].name, u("Geändert"));
    EXPECT_EQ(entries(m_dir.path()), (QStringList{u("Bühne.png"), u("Film.mov"), u("Show.vellamoor")}));

    // Saved elsewhere, the files are copies.
    show.save(path("Copy.vellamoor"));
    // Compares with the file in the first package, which the opened document reads from. With a
    // shared inode, a change to one package's medium would show up in the other.
    EXPECT_NE(inodeOf(path("Copy.vellamoor/Media/") + show.project.media[0].fileName), before[0]);
}

// Media brought on a stick are copied into the package by the first save; the
// stick may be pulled then. Later saves must neither copy them again nor need
// them, or no save of the session could finish any more.
TEST_F(ProjectDocumentTest, AfterASaveTheAddedMediaNeedTheirSourcesNoMore)
{
    ProjectDocument document;
    writeFile(path("stick/Seite/index.html"), "<html>");
    writeFile(path("stick/Seite/css/site.css"), "body{}");
    const auto result = document.importMedia({file("stick/Film.mov", "film"), path("stick/Seite")}, 0, m_unpacker);
    ASSERT_TRUE(result.failures.empty());
    // Copies, because the project's media list is used further on and the two are needed to the
    // end of the test.
    const Medium film = result.media[0];
    const Medium page = result.media[1];
    document.save(package());
    // Paths relative to the package. An imported web folder is stored as a folder named by
    // fileName with its inner structure kept, so a nested file is checked too.
    const QStringList saved = {u("/Media/") + film.fileName, u("/Media/") + page.fileName + u("/index.html"),
                               u("/Media/") + page.fileName + u("/css/site.css")};
    std::vector<ino_t> before;
    for (const QString& file : saved) {
        before.push_back(inodeOf(package() + file));
    }

    // From here on any attempt to read an original fails, so the second save must take the media
    // from the package.
    ASSERT_TRUE(QDir(path("stick")).removeRecursively());
    // Changes the project, so that the comparison after reopening can tell the second save from
    // the first.
    document.project.cues.emplace_back(QUuid::createUuid(), u("1"), film.id, std::nullopt);
    document.save(package());

    for (std::size_t i = 0; i < before.size(); ++i) {
        SCOPED_TRACE(saved[i].toStdString());
        EXPECT_EQ(inodeOf(package() + saved[i]), before[i]);
    }
    EXPECT_EQ(readFile(package() + saved[0]), "film");
    EXPECT_EQ(readFile(package() + saved[2]), "body{}");
    EXPECT_EQ(ProjectDocument::open(package()).project, document.project);
    // Until the package is opened again, a medium resolves to where it came from.
    EXPECT_EQ(document.media.url(film, package()), path("stick/Film.mov"));
}

TEST_F(ProjectDocumentTest, AnInterruptedSaveLeavesAPackageWithTheOldOrTheNewContent)
{
    struct Case {
        FileReplacement::Step stopAfter;
        const char* expectedName;
    };
    // After movedAside there is nothing at the package's path and the old content lies at the
    // aside path, so "Alt" is expected. After movedIn the new package is in place with the old one
    // still beside it, so "Neu" is expected.
    for (const Case c : {Case{FileReplacement::Step::movedAside, "Alt"}, Case{FileReplacement::Step::movedIn, "Neu"}}) {
        SCOPED_TRACE(c.expectedName);
        ProjectDocument show = savedShow();
        show.project.cues[0].name = u("Alt");
        show.save(package());
        show.project.cues[0].name = u("Neu");
        // The steps of save(), stopped half way as by a crash.
        show.fileWrapper()->write(path("new.part"), {}, package());
        // The callback runs after a step is done. Its exception leaves replace() at that point,
        // with the files as a crash would leave them.
        EXPECT_ANY_THROW(FileReplacement::replace(package(), path("new.part"), [&](FileReplacement::Step step) {
            if (step == c.stopAfter) {
                throw std::runtime_error("stopped");
            }
        }));
        // Opening also repairs: it puts the aside copy back if the package is missing, and the
        // check further down shows that no aside copy remains in either case.
        const ProjectDocument opened = ProjectDocument::open(package());
        EXPECT_EQ(opened.project.cues[0].name, u(c.expectedName));
        for (const Medium& medium : opened.project.media) {
            EXPECT_TRUE(QFile::exists(package() + u("/Media/") + medium.fileName));
        }
        EXPECT_FALSE(FileReplacement::itemExists(FileReplacement::asidePath(package())));
        // Still there in the first round, already moved into place in the second.
        FileReplacement::removeItem(path("new.part"));
        FileReplacement::removeItem(package());
    }
}

TEST_F(ProjectDocumentTest, AMediumRemovedWhileOpenKeepsItsFileUntilReopened)
{
    ProjectDocument show = savedShow();
    // A copy taken before the removal, since the file name is needed after the medium has left the
    // project.
    const Medium removed = show.project.media[1];
    show.project.removeMedia({removed.id});
    show.save(package());
    EXPECT_TRUE(QFile::exists(package() + u("/Media/") + removed.fileName));

    // The reopened document goes by the project it reads, which no longer names the medium, so
    // this save leaves the file out.
    ProjectDocument::open(package()).save(package());
    EXPECT_FALSE(QFile::exists(package() + u("/Media/") + removed.fileName));
}

TEST_F(ProjectDocumentTest, ImportInsertsTheNewMediaAsOneBlockAtTheClampedIndex)
{
    // With three media present, positions below 0 count as 0 and those above 3 as 3, so -5 inserts
    // in front and 1000 appends.
    const struct {
        qsizetype index;
        qsizetype expectedAt;
    } cases[] = {{-5, 0}, {0, 0}, {1, 1}, {3, 3}, {1000, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        ProjectDocument document;
        document.importMedia({file("a.png"), file("b.png"), file("c.png")}, 0, m_unpacker);
        const std::vector<Medium> before = document.project.media;
        const auto result = document.importMedia({file("x.png"), file("y.mov")}, c.index, m_unpacker);
        ASSERT_EQ(result.media.size(), 2u);
        ASSERT_EQ(document.project.media.size(), 5u);
        // The new media stay together in import order: at index 1 the list a, b, c becomes a, x,
        // y, b, c.
        EXPECT_EQ(document.project.media[c.expectedAt], result.media[0]);
        EXPECT_EQ(document.project.media[c.expectedAt + 1], result.media[1]);
        EXPECT_EQ(result.media[0].displayName, u("x.png"));
        EXPECT_EQ(result.media[1].displayName, u("y.mov"));
    }
}

TEST_F(ProjectDocumentTest, ImportReportsEachFailingFileAndAddsTheRest)
{
    ProjectDocument document;
    // One file of an unsupported type, one good one and one that does not exist. Neither failure
    // stops the import, and the failures keep the order of the list.
    const auto result = document.importMedia({file("Notizen.txt"), file("Bild.PNG"), path("weg.mov")}, 0, m_unpacker);
    ASSERT_EQ(result.media.size(), 1u);
    // Inside the package the file is named by the medium's id and the extension in lower case,
    // while displayName keeps the spelling ".PNG".
    EXPECT_EQ(result.media[0].fileName, uuidText(result.media[0].id) + u(".png"));
    EXPECT_EQ(result.media[0].displayName, u("Bild.PNG"));
    EXPECT_EQ(document.project.media, result.media);
    ASSERT_EQ(result.failures.size(), 2u);
    EXPECT_EQ(result.failures[0]->description(), u("„Notizen.txt“ ist kein unterstütztes Bild- oder Videoformat."));
    EXPECT_NE(dynamic_cast<const FileError*>(result.failures[1].get()), nullptr);
}

TEST_F(ProjectDocumentTest, DroppedReferencesComeBeforeImportedFilesAndFailuresAreListed)
{
    ProjectDocument document;
    document.importMedia({file("schon.png")}, 0, m_unpacker);
    const QUuid known = document.project.media.front().id;
    const QUuid stranger = QUuid::createUuid();
    // Files and references are interleaved, so a result in plain drop order would be a, known, b,
    // stranger and fail. Expected is known, stranger, a, b.
    const std::vector<CueListDrop> drop = {{CueListDrop::File{file("a.png")}}, {CueListDrop::Medium{known}},
        {CueListDrop::File{file("Notizen.txt")}}, {CueListDrop::File{file("b.mov")}},
        {CueListDrop::Medium{stranger}}};

    const ProjectDocument::DroppedMedia result = document.mediaFor(drop, m_unpacker);

    ASSERT_EQ(document.project.media.size(), 3u);
    EXPECT_EQ(document.project.media[1].displayName, u("a.png"));
    EXPECT_EQ(document.project.media[2].displayName, u("b.mov"));
    // References pass unchecked, in drop order, before the files.
    EXPECT_EQ(result.ids,
        (std::vector<QUuid>{known, stranger, document.project.media[1].id, document.project.media[2].id}));
    EXPECT_EQ(result.errors, QStringList{u("„Notizen.txt“ ist kein unterstütztes Bild- oder Videoformat.")});
}

TEST_F(ProjectDocumentTest, DroppingOnlyReferencesLeavesTheDocumentAlone)
{
    ProjectDocument document;
    document.importMedia({file("a.png")}, 0, m_unpacker);
    const Project before = document.project;
    const QUuid id = before.media.front().id;
    const auto result = document.mediaFor({{CueListDrop::Medium{id}}}, m_unpacker);
    EXPECT_EQ(result.ids, std::vector<QUuid>{id});
    EXPECT_TRUE(result.errors.isEmpty());
    EXPECT_EQ(document.project, before);
}

TEST(MediumReferenceTest, IsAnObjectWithTheUpperCaseIdAlone)
{
    const QUuid id = QUuid::fromString(u("{6f1c2e9a-0b3d-4c5e-8f70-a1b2c3d4e5f6}"));
    // Compares the exact bytes: no blanks, no braces around the id, letters in upper case.
    EXPECT_EQ(encodeMediumReference(MediumReference{id}), QByteArray(R"({"id":"6F1C2E9A-0B3D-4C5E-8F70-A1B2C3D4E5F6"})"));
}

TEST(MediumReferenceTest, ReadsTheIdInAnyCaseAndRefusesEverythingElse)
{
    const QUuid id = QUuid::fromString(u("{6f1c2e9a-0b3d-4c5e-8f70-a1b2c3d4e5f6}"));
    // The key must be spelled "id" and hold a plain id as text; letter case within the id does not
    // matter and further keys are ignored. An id in braces is refused, although QUuid itself would
    // parse it.
    const struct {
        const char* json;
        bool accepted;
    } cases[] = {
        {R"({"id":"6F1C2E9A-0B3D-4C5E-8F70-A1B2C3D4E5F6"})", true},
        {R"({"id":"6f1c2e9a-0b3d-4c5e-8f70-a1b2c3d4e5f6"})", true},
        {R"({"id":"6F1C2E9A-0B3D-4C5E-8F70-A1B2C3D4E5F6","name":"x"})", true},
        {R"({"id":"{6F1C2E9A-0B3D-4C5E-8F70-A1B2C3D4E5F6}"})", false},
        {R"({"id":"Bühne"})", false},
        {R"({"id":42})", false},
        {R"({"ID":"6F1C2E9A-0B3D-4C5E-8F70-A1B2C3D4E5F6"})", false},
        {R"(["6F1C2E9A-0B3D-4C5E-8F70-A1B2C3D4E5F6"])", false},
        {"file:///tmp/a.png", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        const std::optional<MediumReference> read = decodeMediumReference(QByteArray(c.json));
        EXPECT_EQ(read.has_value(), c.accepted);
        if (read) {
            EXPECT_EQ(read->id, id);
        }
    }
}

TEST_F(ProjectDocumentTest, LivePagesAreAppendedOrRefusedAsTyped)
{
    ProjectDocument document;
    document.importMedia({file("a.png")}, 0, m_unpacker);
    // Blanks around the address are dropped, the missing scheme becomes https, and the host alone
    // serves as display name.
    const Medium page = document.addLivePage(u("  messe.example.com/stand "));
    EXPECT_EQ(document.project.media.back(), page);
    EXPECT_EQ(page.displayName, u("messe.example.com"));
    EXPECT_EQ(std::get<WebPage::Live>(page.web->source).url, QUrl(u("https://messe.example.com/stand")));

    const Project before = document.project;
    for (const char* typed : {"ftp://x", " ftp://x ", "zwei worte.de", ""}) {
        SCOPED_TRACE(typed);
        try {
            document.addLivePage(u(typed));
            FAIL() << "added";
        } catch (const MediaError& error) {
            EXPECT_EQ(error, MediaError::unsupportedWebAddress(u(typed)));
        }
    }
    EXPECT_EQ(document.project, before);
}

} // namespace
} // namespace vorlane
