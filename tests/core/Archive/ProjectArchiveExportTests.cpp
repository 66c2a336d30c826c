/*
 * Exports packages from temporary folders and checks the archive's entries, the returned report of
 * missing and renamed media, and what is left in the folder. A package is filled and written to
 * disk first, because exportArchive is given nothing but its path. Where an export has to fail,
 * the test catches the error and then looks at the folder again: an old archive must be untouched
 * and no part file may remain.
 */
#include "Archive/ProjectArchive.h"

#include "Archive/ArchiveError.h"
#include "Archive/ArchiveManifest.h"
#include "Archive/ScratchItem.h"
#include "Foundation/FileError.h"
#include "Foundation/Json.h"
#include "Foundation/Uuid.h"
#include "Storage/ProjectCodec.h"
#include "Storage/ProjectError.h"
#include "support/ArchiveTestSupport.h"
#include "support/FileSizeLimit.h"
#include "support/FileTree.h"
#include "support/PackageOnDisk.h"
#include "support/QtPrinters.h"
#include "support/Utf8.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/resource.h>

namespace vorlane {
namespace {

using test::entries;
using test::entryContents;
using test::entryNames;
using test::PackageOnDisk;
using test::readFile;
using test::writeFile;

using test::u;

QStringList fileNames(const std::vector<Medium>& media)
{
    QStringList names;
    for (const Medium& medium : media) {
        names.append(medium.fileName);
    }
    return names;
}

class ProjectArchiveExportTest : public ::testing::Test {
protected:
    QString path(const QString& relative) const { return m_dir.filePath(relative); }
    QString path(const char* relative) const { return path(u(relative)); }
    QString archive() const { return path("Messe.vorlane"); }

    QTemporaryDir m_dir;
    // Has to stay below m_dir: members are initialised in the order of their declaration, and
    // path() already uses the temporary folder here.
    PackageOnDisk m_package{path("Messe 2024.vellamoor")};
};

TEST_F(ProjectArchiveExportTest, ProjectWithoutMediaGivesTheManifestAndTheProjectFile)
{
    m_package.write();

    const ArchiveExport result = ProjectArchive::exportArchive(m_package.path, archive());

    // A default-constructed report means that no medium was missing and none was renamed.
    EXPECT_EQ(result, ArchiveExport());
    // The order counts as well: the manifest comes first, then the project file.
    EXPECT_EQ(entryNames(archive()), QStringList({u("vorlane.json"), u("project.json")}));
    const auto contents = entryContents(archive());
    EXPECT_EQ(contents.at(u("project.json")), ProjectCodec::encode(m_package.project));
    // Pretty-printed with sorted keys, named after the package without its extension.
    EXPECT_EQ(contents.at(u("vorlane.json")), QByteArray(R"({
    "archiveVersion": 1,
    "format": "de.ostravelk.vorlane.archive",
    "name": "Messe 2024",
    "schemaVersion": 2
}
)"));
}

TEST_F(ProjectArchiveExportTest, WritesMediaInProjectOrderUnderPortableNames)
{
    const Medium clip = m_package.add(Medium::Kind::video, u("Clip.mov"), "clip");
    // A reserved device name, which gets an underscore in front. Together with "bild.png", which
    // collides with "Bild.png" once case is ignored, it makes up the two renamed media expected
    // below.
    const Medium console = m_package.add(Medium::Kind::video, u("con.mov"), "con");
    m_package.add(Medium::Kind::image, u("Bild.png"), "Bild");
    const Medium lower = m_package.add(Medium::Kind::image, u("bild.png"), "bild");
    const Medium page = m_package.add(Medium::Kind::web, u("Seite.web"));
    writeFile(m_package.mediaPath(u("Seite.web/index.html")), "<html>");
    writeFile(m_package.mediaPath(u("Seite.web/css/site.css")), "body{}");
    writeFile(m_package.mediaPath(u("Seite.web/.versteckt")), "hidden");
    // Links inside a web folder, one to a file and one to a folder. Neither shows up among the
    // entries expected below, and they are not reported as missing either.
    QFile::link(m_package.mediaPath(u("Seite.web/index.html")), m_package.mediaPath(u("Seite.web/link.html")));
    QFile::link(m_package.mediaPath(u("Seite.web/css")), m_package.mediaPath(u("Seite.web/linked")));
    const Medium live = m_package.addLivePage();
    // A second medium naming the same file as the first. The file is archived once and both go on
    // sharing its entry; treating the two names as a collision would give "Clip-2.mov".
    const Medium sameFile = m_package.add(Medium::Kind::video, u("Clip.mov"));
    const Medium gone = m_package.add(Medium::Kind::image, u("fehlt.png"));
    // Missing media are reported per medium, not per file, so this name is expected twice.
    const Medium goneAgain = m_package.add(Medium::Kind::image, u("fehlt.png"));
    // A link in the media folder could carry any file of the machine along.
    writeFile(path("geheim.txt"), "secret");
    QFile::link(path("geheim.txt"), m_package.mediaPath(u("verlinkt.png")));
    const Medium linked = m_package.add(Medium::Kind::image, u("verlinkt.png"));
    m_package.write();

    const ArchiveExport result = ProjectArchive::exportArchive(m_package.path, archive());

    // Media follow the order of the project, while the files within the web folder are sorted by
    // path: ".versteckt", "css/site.css", "index.html". The hidden file is part of the page and
    // goes along.
    EXPECT_EQ(entryNames(archive()), QStringList({u("vorlane.json"), u("project.json"), u("Media/Clip.mov"),
                                         u("Media/_con.mov"), u("Media/Bild.png"), u("Media/bild-2.png"),
                                         u("Media/Seite.web/.versteckt"), u("Media/Seite.web/css/site.css"),
                                         u("Media/Seite.web/index.html")}));
    const auto contents = entryContents(archive());
    EXPECT_EQ(contents.at(u("Media/Clip.mov")), "clip");
    EXPECT_EQ(contents.at(u("Media/_con.mov")), "con");
    EXPECT_EQ(contents.at(u("Media/bild-2.png")), "bild");
    EXPECT_EQ(contents.at(u("Media/Seite.web/css/site.css")), "body{}");
    // The linked medium counts as missing although the target of its link exists.
    EXPECT_EQ(fileNames(result.missingMedia), QStringList({u("fehlt.png"), u("fehlt.png"), u("verlinkt.png")}));
    EXPECT_EQ(result.missingMedia[0], gone);
    EXPECT_EQ(result.missingMedia[1], goneAgain);
    EXPECT_EQ(result.missingMedia[2], linked);
    EXPECT_EQ(result.renamedMedia, 2);

    // The archived project names every medium by its entry; the rest is unchanged.
    Project expected = m_package.project;
    // Matched by id, since file names are not unique in this project. Missing media are left
    // alone: they stay in the archived project under their old names.
    for (Medium& medium : expected.media) {
        if (medium.id == console.id) {
            medium.fileName = u("_con.mov");
        } else if (medium.id == lower.id) {
            medium.fileName = u("bild-2.png");
        }
    }
    EXPECT_EQ(contents.at(u("project.json")), ProjectCodec::encode(expected));
    const Project archived = ProjectCodec::decode(contents.at(u("project.json")));
    EXPECT_EQ(archived.medium(clip.id)->fileName, archived.medium(sameFile.id)->fileName);
    EXPECT_EQ(*archived.medium(live.id), live);
    EXPECT_EQ(*archived.medium(page.id), page);
    // A web medium needs format 5, and the manifest says what the project file says.
    const JsonReader manifest(JsonReader::parse(contents.at(u("vorlane.json"))));
    EXPECT_EQ(manifest.integer("schemaVersion"), 5);
    EXPECT_EQ(JsonReader(JsonReader::parse(contents.at(u("project.json")))).integer("schemaVersion"), 5);
}

TEST_F(ProjectArchiveExportTest, NamesThatNameNoFileInTheMediaFolderAreMissingAndMadePortable)
{
    // The file really exists inside the package, one level above the media folder. An export that
    // simply joined the paths would find it and pack it.
    writeFile(path("Messe 2024.vellamoor/project.json.bak"), "x");
    const Medium outside = m_package.add(Medium::Kind::image, u("../project.json.bak"));
    m_package.write();

    const ArchiveExport result = ProjectArchive::exportArchive(m_package.path, archive());

    EXPECT_EQ(result.missingMedia, std::vector<Medium>({outside}));
    EXPECT_EQ(entryNames(archive()), QStringList({u("vorlane.json"), u("project.json")}));
    const Project archived = ProjectCodec::decode(entryContents(archive()).at(u("project.json")));
    // The slash becomes an underscore, giving ".._project.json.bak", and then the leading dot is
    // replaced too, which leaves "_._project.json.bak".
    EXPECT_EQ(archived.media[0].fileName, u("_._project.json.bak"));
}

TEST_F(ProjectArchiveExportTest, RefusesBeforeWritingWhatTheImportWouldRefuseInTheExportsWords)
{
    struct Case {
        const char* label;
        std::function<void(PackageOnDisk&)> setUp;
        // For colliding names the expected error carries the one that sorts later: "index.html"
        // after "Index.html", and the precomposed spelling after the decomposed one, since "e"
        // sorts before "é". A tab in a name is shown as a space.
        ArchiveError expected;
    };
    const auto webFolder = [](std::initializer_list<const char*> names) {
        // The names are copied into a vector because the array behind an initializer_list is gone
        // by the time the returned function runs. The pointers themselves refer to string literals
        // and stay valid.
        return [files = std::vector<const char*>(names)](PackageOnDisk& package) {
            package.add(Medium::Kind::web, u("a.web"));
            // The cases that differ only in case or normalisation need a file system that keeps
            // both spellings as separate files; otherwise the second write would hit the first
            // file and nothing would collide.
            for (const char* file : files) {
                writeFile(package.mediaPath(u("a.web/") + u(file)), file);
            }
        };
    };
    // The errors name the file as the operator added it (the medium's display
    // name and the path in the folder) and speak of the export, not of an
    // archive being opened.
    const std::vector<Case> cases = {
        {"unsafe name in a web folder", webFolder({"Seite:1.html"}), ArchiveError::unexportableName(u("Medium 1/Seite:1.html"))},
        {"control character", webFolder({"sub/x\ty.html"}), ArchiveError::unexportableName(u("Medium 1/sub/x y.html"))},
        {"names differing only in case", webFolder({"Index.html", "index.html"}),
            ArchiveError::duplicateExportName(u("Medium 1/index.html"))},
        {"names differing only in normalisation", webFolder({"Cafe\u0301.html", "Caf\u00e9.html"}),
            ArchiveError::duplicateExportName(u("Medium 1/Caf\u00e9.html"))},
        {"folder without the web page ending",
            [](PackageOnDisk& package) {
                package.add(Medium::Kind::web, u("Seite"));
                // The file's own name is harmless, so only the folder's name can cause the
                // refusal, and the expected error stops at the medium without a path behind it.
                writeFile(package.mediaPath(u("Seite/index.html")), "x");
            },
            ArchiveError::unexportableName(u("Medium 1"))},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.label);
        // A fresh folder for each case, so that no case sees the files of the one before.
        QTemporaryDir dir;
        PackageOnDisk package(dir.filePath(u("Show.vellamoor")));
        entry.setUp(package);
        package.write();
        // Must be written before the snapshot: it shows that a refused export neither replaces nor
        // removes an archive that is already there.
        writeFile(dir.filePath(u("Show.vorlane")), "old archive");
        const auto before = test::snapshot(dir.path());

        const auto error = test::archiveError(
            [&] { ProjectArchive::exportArchive(package.path, dir.filePath(u("Show.vorlane"))); });

        EXPECT_EQ(error, entry.expected);
        // The expectation above does not end the test, so the error may still be empty here if
        // nothing was thrown.
        if (error) {
            EXPECT_TRUE(error->description().startsWith(u("Das Projekt kann nicht exportiert werden"))) << error->description().toStdString();
        }
        EXPECT_EQ(test::snapshot(dir.path()), before);
    }
}

TEST_F(ProjectArchiveExportTest, RefusesAProjectFileTheImportCouldNotRead)
{
    // A note of more than 64 MiB in UTF-8 makes the project file too large.
    m_package.project.cues.push_back(Cue(QUuid::createUuid(), u("1"), std::nullopt, std::nullopt));
    // 34 Mi letters of two bytes each make 68 MiB, just over the limit. Counted in characters the
    // note would stay well below 64 Mi, so the size has to be measured in encoded bytes.
    m_package.project.cues.back().notes = QString(34 * 1024 * 1024, QChar(0x00e4));
    m_package.write();
    writeFile(archive(), "old archive");
    const auto before = test::snapshot(m_dir.path());

    const auto error = test::archiveError([&] { ProjectArchive::exportArchive(m_package.path, archive()); });

    EXPECT_EQ(error, ArchiveError::projectTooLarge(u("project.json")));
    EXPECT_EQ(test::snapshot(m_dir.path()), before);
}

using test::FileSizeLimit;

TEST_F(ProjectArchiveExportTest, AnExistingArchiveIsReplacedOnlyByACompleteOne)
{
    // Two MiB against the limit of one MiB below, so the export starts writing and fails on the
    // way.
    m_package.add(Medium::Kind::video, u("Film.mov"), QByteArray(2 << 20, 'v'));
    m_package.write();
    writeFile(archive(), "old archive");

    {
        // The limit must be gone at the end of this block, because the second export writes the
        // same two MiB and has to succeed.
        const FileSizeLimit limit(1 << 20);
        const auto error = test::fileError([&] { ProjectArchive::exportArchive(m_package.path, archive()); });
        // Ends the test when nothing was thrown, since the next lines dereference the error.
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), FileError::Kind::writeFailed);
        // The archive being exported, not the hidden file it is written as.
        EXPECT_EQ(error->path(), archive());
    }
    EXPECT_EQ(readFile(archive()), "old archive");
    // No part file may remain beside the old archive after the failure.
    EXPECT_EQ(entries(m_dir.path()), QStringList({u("Messe 2024.vellamoor"), u("Messe.vorlane")}));

    ProjectArchive::exportArchive(m_package.path, archive());
    EXPECT_EQ(entryContents(archive()).at(u("Media/Film.mov")), QByteArray(2 << 20, 'v'));
    EXPECT_EQ(entries(m_dir.path()), QStringList({u("Messe 2024.vellamoor"), u("Messe.vorlane")}));
}

// A killed export leaves its hidden part file beside the archive; the next
// export into that folder removes it, but never one a running export holds.
TEST_F(ProjectArchiveExportTest, RemovesWhatAKilledExportLeftInTheFolder)
{
    m_package.write();
    // Named like a scratch file of the export, with a dot, a UUID and the part ending, but held by
    // nobody.
    const QString leftover = path(u(".") + uuidText(QUuid::createUuid()) + u(".vorlane-part"));
    writeFile(leftover, "half an archive");
    // Stays in scope during the export and so stands for the part file of another export that is
    // still at work.
    const ScratchItem running = ScratchItem::create(m_dir.path(), ScratchItem::Kind::archivePart);

    ProjectArchive::exportArchive(m_package.path, archive());

    // The abandoned file is gone, while the one still held is listed beside the package and the
    // new archive.
    EXPECT_EQ(entries(m_dir.path()),
        QStringList({QFileInfo(running.path()).fileName(), u("Messe 2024.vellamoor"), u("Messe.vorlane")}));
}

TEST_F(ProjectArchiveExportTest, NeverReplacesAFolderOfTheArchivesName)
{
    m_package.write();
    // Writing a file below the archive's path turns that path into a folder, and one with contents
    // that could be lost.
    writeFile(archive() + u("/inhalt.txt"), "keep");

    const auto error = test::fileError([&] { ProjectArchive::exportArchive(m_package.path, archive()); });

    EXPECT_EQ(error, FileError(FileError::Kind::notRegularFile, archive()));
    EXPECT_EQ(readFile(archive() + u("/inhalt.txt")), "keep");
    EXPECT_EQ(entries(m_dir.path()), QStringList({u("Messe 2024.vellamoor"), u("Messe.vorlane")}));
}

TEST_F(ProjectArchiveExportTest, APackageWithoutAReadableProjectFileIsRefused)
{
    struct Case {
        const char* label;
        std::function<void(const QString& package)> setUp;
    };
    // Both cases must end in the same error: a folder called project.json counts as no project
    // file at all.
    const std::vector<Case> cases = {
        {"no project file", [](const QString&) {}},
        {"a folder in its place", [](const QString& package) { QDir().mkpath(package + u("/project.json")); }},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.label);
        QTemporaryDir dir;
        // The media folder is created in both cases, so that the project file is the only thing
        // wrong with the package.
        QDir().mkpath(dir.filePath(u("Show.vellamoor/Media")));
        entry.setUp(dir.filePath(u("Show.vellamoor")));
        // Only ProjectError is caught; an exception of another type leaves the test body and is
        // reported by GoogleTest as a failure.
        try {
            ProjectArchive::exportArchive(dir.filePath(u("Show.vellamoor")), dir.filePath(u("Show.vorlane")));
            ADD_FAILURE() << "no error";
        } catch (const ProjectError& error) {
            EXPECT_EQ(error, ProjectError::missingProjectFile());
        }
        // There was no archive beforehand, so the package must be the only item: neither an
        // archive nor a part file may appear.
        EXPECT_EQ(entries(dir.path()), QStringList({u("Show.vellamoor")}));
    }
}

} // namespace
} // namespace vorlane
