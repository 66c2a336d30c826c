/*
 * Checks how an archive becomes a project package in a folder, and that a refused archive adds
 * nothing to that folder. Apart from the round trip, which uses a real export, and one test that
 * runs the zip tool, the archives are built entry by entry with writeArchive, so that a name, an
 * order or a byte can be wrong in one chosen way. The fixture keeps the archive inside the folder
 * it is imported into; import() makes the call under test, and created() then lists what has
 * appeared beside the archive.
 */
#include "Archive/ProjectArchive.h"

#include "Archive/ArchiveError.h"
#include "Archive/ScratchItem.h"
#include "Archive/ZipWriter.h"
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

#include <functional>
#include <utility>
#include <vector>

namespace vorlane {
namespace {

using test::entries;
using test::entryContents;
using test::PackageOnDisk;
using test::readFile;
using test::snapshot;
using test::writeFile;

using test::u;

// The name goes into the JSON text as it is, without escaping, so it must not hold a quote or a
// backslash. It is filled in last, so a percent sign in it would not be taken for a placeholder.
QByteArray manifest(const char* name = "Show", int archiveVersion = 1)
{
    return QStringLiteral(R"({"archiveVersion": %1, "format": "de.ostravelk.vorlane.archive", "name": "%2", "schemaVersion": 2})")
        .arg(archiveVersion)
        .arg(u(name))
        .toUtf8();
}

using Entries = std::vector<std::pair<QString, QByteArray>>;

// Adds the entries in the order given, which the tests on clashing files and folders depend on.
// Names are passed on unchecked, because the tests also need archives with unsafe and duplicate
// names; the refusal has to come from the import.
void writeArchive(const QString& path, const Entries& contents)
{
    ZipWriter writer(path, 0);
    for (const auto& [name, data] : contents) {
        writer.addData(name, data);
    }
    // Must follow the last entry: a zip file ends with the directory of its entries, and a reader
    // needs that to find them.
    writer.finish();
}

// The description of whatever the call throws; empty when it throws nothing.
QString thrownDescription(const std::function<void()>& call)
{
    // Only Error is caught. An exception of another type leaves the function and fails the test,
    // instead of passing for a success with an empty description.
    try {
        call();
    } catch (const Error& error) {
        return error.description();
    }
    return {};
}

// Each test gets its own temporary folder, so packages made by one test cannot take names that
// another expects to be free.
class ProjectArchiveImportTest : public ::testing::Test {
protected:
    // The folder must exist before a test writes its archive there. The members are initialised
    // before this body runs, so target() can already use m_dir.
    ProjectArchiveImportTest() { QDir().mkpath(target()); }

    QString path(const QString& relative) const { return m_dir.filePath(relative); }
    QString path(const char* relative) const { return path(u(relative)); }
    QString archive() const { return path("Archiv/Show.vorlane"); }
    QString target() const { return path("Archiv"); }

    // The last argument is the extension of the new package: a manifest name of "Show" gives
    // "Show.vellamoor".
    ArchiveImport importInto(const QString& folder) const
    {
        return ProjectArchive::importArchive(archive(), folder, QStringLiteral("vellamoor"));
    }
    ArchiveImport import() const { return importInto(target()); }

    // A project whose one image is stored, and the archive holding them.
    Project writeSimpleArchive(const Entries& extra = {})
    {
        // The medium gets a new random id on each call, so two projects written this way are not
        // equal.
        Project project;
        project.media.push_back(Medium{QUuid::createUuid(), Medium::Kind::image, u("Bild.png"), u("Bild")});
        Entries contents = {{u("vorlane.json"), manifest()}, {u("project.json"), ProjectCodec::encode(project)},
            {u("Media/Bild.png"), "png"}};
        contents.insert(contents.end(), extra.begin(), extra.end());
        writeArchive(archive(), contents);
        return project;
    }

    // What the target folder holds besides the archive.
    QStringList created() const
    {
        // Hidden items are listed as well, as the test on killed imports shows with its held
        // working folder. An empty result therefore also means that no working folder was left.
        QStringList names = entries(target());
        names.removeAll(u("Show.vorlane"));
        return names;
    }

    QTemporaryDir m_dir;
};

// The parameter is the threshold handed to the export. The import has to give the same result
// whichever value the archive was written with.
class ProjectArchiveRoundTripTest : public ProjectArchiveImportTest, public ::testing::WithParamInterface<quint64> {};

TEST_P(ProjectArchiveRoundTripTest, RestoresTheProjectAndItsMediaByteForByte)
{
    // The package lies outside the target folder and is not named like the archive, Show.vorlane.
    // The new package is expected as "Messe 2024", which shows that the name is carried in the
    // archive and not taken from its file name.
    PackageOnDisk package(path("Messe 2024.vellamoor"));
    // 3145745 bytes, an odd number, so a copy in blocks of any even size ends with a partly filled
    // block.
    const QByteArray film = test::randomBytes(3 * 1024 * 1024 + 17, 7);
    package.add(Medium::Kind::video, u("Film.mov"), film);
    package.add(Medium::Kind::image, u("con.png"), "png");
    package.add(Medium::Kind::web, u("Seite.web"));
    // The page was added without contents, so its files are put into the package folder by hand,
    // one of them in a subfolder.
    writeFile(package.mediaPath(u("Seite.web/index.html")), "<html>");
    writeFile(package.mediaPath(u("Seite.web/css/site.css")), "body{}");
    package.add(Medium::Kind::audio, u("Ton.wav"), QByteArray());
    package.addLivePage();
    // Added without data, so the project lists the image but no file exists. The export accepts
    // this, and the import has to report exactly this medium as missing.
    const Medium gone = package.add(Medium::Kind::image, u("fehlt.png"));
    package.write();
    ProjectArchive::exportArchive(package.path, archive(), GetParam());

    const ArchiveImport result = import();

    EXPECT_EQ(result.packagePath, path("Archiv/Messe 2024.vellamoor"));
    // The comparison is with the project inside the archive, not with the package's own, because
    // the two differ: con.png is a reserved name on Windows, and it travels as _con.png.
    const QByteArray archivedProject = entryContents(archive()).at(u("project.json"));
    EXPECT_EQ(result.project, ProjectCodec::decode(archivedProject));
    EXPECT_EQ(result.missingMedia, std::vector<Medium>({gone}));
    // A key that ends in a slash is a folder and has no bytes. Ton.wav has no bytes either but no
    // slash: it is an empty file, which must be restored and not be counted as missing.
    EXPECT_EQ(snapshot(result.packagePath), (std::map<QString, QByteArray>{
                                                {u("project.json"), ProjectCodec::encode(result.project)},
                                                {u("Media/"), {}},
                                                {u("Media/Film.mov"), film},
                                                {u("Media/_con.png"), "png"},
                                                {u("Media/Ton.wav"), {}},
                                                {u("Media/Seite.web/"), {}},
                                                {u("Media/Seite.web/index.html"), "<html>"},
                                                {u("Media/Seite.web/css/"), {}},
                                                {u("Media/Seite.web/css/site.css"), "body{}"},
                                            }));
    EXPECT_EQ(created(), QStringList({u("Messe 2024.vellamoor")}));
}

// Runs the round trip at both ends of the range, with the largest threshold and with 0.
INSTANTIATE_TEST_SUITE_P(Thresholds, ProjectArchiveRoundTripTest,
    ::testing::Values(ZipWriter::maxZip64Threshold, quint64(0)));

TEST_F(ProjectArchiveImportTest, NeverOverwritesAndTakesTheNextFreeNumber)
{
    writeSimpleArchive();
    writeFile(path("Archiv/Show.vellamoor/project.json"), "mine");
    // Even a link to nowhere holds the name.
    QFile::link(path("nowhere"), path("Archiv/Show 2.vellamoor"));

    // "Show" is taken by a folder and "Show 2" by the link, so the first import gets 3. That
    // package then holds its name, and the second import gets 4. The checks below make sure that
    // neither of the earlier items was touched or followed.
    EXPECT_EQ(import().packagePath, path("Archiv/Show 3.vellamoor"));
    EXPECT_EQ(import().packagePath, path("Archiv/Show 4.vellamoor"));
    EXPECT_EQ(readFile(path("Archiv/Show.vellamoor/project.json")), "mine");
    EXPECT_EQ(QFile::symLinkTarget(path("Archiv/Show 2.vellamoor")), path("nowhere"));
}

TEST_F(ProjectArchiveImportTest, NamesThePackageWithThePortableFormOfTheManifestName)
{
    Project project;
    // The slash and the colon each become an underscore, and the dot and space at the end are
    // dropped: "a/b:c. " gives "a_b_c".
    writeArchive(archive(), {{u("vorlane.json"), manifest("a/b:c. ")}, {u("project.json"), ProjectCodec::encode(project)}});

    EXPECT_EQ(import().packagePath, path("Archiv/a_b_c.vellamoor"));
}

TEST_F(ProjectArchiveImportTest, ChecksTheManifest)
{
    const QByteArray project = ProjectCodec::encode(Project());
    // Without a manifest the entry is left out altogether, which is not the same case as an entry
    // with useless contents.
    struct Case {
        const char* label;
        std::optional<QByteArray> manifest;
        QString expected; // the error's description, empty for success
    };
    // Version 2 is reported as newer, with its number, while version 0 counts as no archive of
    // this kind at all. The last case must succeed: an unknown key does no harm, and a
    // schemaVersion of 99 in the manifest does not stop a project file that can itself be read.
    const std::vector<Case> cases = {
        {"none", std::nullopt, ArchiveError::notAVorlaneArchive().description()},
        {"not JSON", QByteArray("vorlane"), ArchiveError::notAVorlaneArchive().description()},
        {"a key missing", QByteArray(R"({"archiveVersion": 1, "format": "de.ostravelk.vorlane.archive", "schemaVersion": 2})"),
            ArchiveError::notAVorlaneArchive().description()},
        {"a wrong type", QByteArray(R"({"archiveVersion": "1", "format": "de.ostravelk.vorlane.archive", "name": "a", "schemaVersion": 2})"),
            ArchiveError::notAVorlaneArchive().description()},
        {"another format", QByteArray(R"({"archiveVersion": 1, "format": "de.ostravelk.vorlane", "name": "a", "schemaVersion": 2})"),
            ArchiveError::notAVorlaneArchive().description()},
        {"a newer version", manifest("a", 2), ArchiveError::newerArchiveVersion(2).description()},
        {"version 0", manifest("a", 0), ArchiveError::notAVorlaneArchive().description()},
        {"other keys and any schema version",
            QByteArray(R"({"archiveVersion": 1, "format": "de.ostravelk.vorlane.archive", "name": "a", "schemaVersion": 99, "x": 1})"),
            QString()},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.label);
        // The project file comes first and the manifest after it, so the manifest has to be found
        // wherever it stands in the archive.
        Entries contents(1, {u("project.json"), project});
        if (entry.manifest) {
            contents.push_back({u("vorlane.json"), *entry.manifest});
        }
        writeArchive(archive(), contents);

        EXPECT_EQ(thrownDescription([&] { import(); }), entry.expected);
        // Only the successful case creates this package; for the others the call finds nothing to
        // remove. Without it the check below would fail after a success, and with it the same
        // check serves all cases.
        QDir(path("Archiv/a.vellamoor")).removeRecursively();
        EXPECT_EQ(created(), QStringList());
    }
    // The cases compare with the text that ArchiveError itself builds, so a wrong text would pass
    // there. The wording is pinned here once.
    EXPECT_EQ(ArchiveError::newerArchiveVersion(2).description(),
        u("Dieses Archiv stammt aus einer neueren Version von Vorlane (Archivformat 2). Bitte die App aktualisieren."));
}

TEST_F(ProjectArchiveImportTest, ChecksTheProjectFileAfterTheManifest)
{
    struct Case {
        const char* label;
        Entries contents;
        QString expected;
    };
    // The oversized file has 67108865 bytes, a single byte above the limit. The last case has two
    // faults, no manifest and a project file that is too new, and the manifest's error must win.
    const std::vector<Case> cases = {
        {"no project file", {{u("vorlane.json"), manifest()}}, ProjectError::missingProjectFile().description()},
        {"a newer project file", {{u("vorlane.json"), manifest()}, {u("project.json"), R"({"schemaVersion": 6})"}},
            ProjectError::newerSchema(6).description()},
        {"a project file above 64 MiB",
            {{u("vorlane.json"), manifest()}, {u("project.json"), QByteArray(64 * 1024 * 1024 + 1, ' ')}},
            ArchiveError::unreadableArchive().description()},
        {"no manifest and a newer project file", {{u("project.json"), R"({"schemaVersion": 6})"}},
            ArchiveError::notAVorlaneArchive().description()},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.label);
        writeArchive(archive(), entry.contents);

        EXPECT_EQ(thrownDescription([&] { import(); }), entry.expected);
        EXPECT_EQ(created(), QStringList());
    }
}

TEST_F(ProjectArchiveImportTest, RefusesUnsafeAndDuplicateNamesBeforeReadingTheManifest)
{
    // The names become entries in this order. For a clash the error carries the later entry, in
    // its own spelling.
    struct Case {
        QStringList names;
        ArchiveError expected;
    };
    // None of these archives has a manifest, so an error about the name shows that the names were
    // checked first. Below Media a subfolder is refused unless it is a .web folder, as
    // Media/Seite/index.html shows. Names clash when they differ only in case, or only in how an
    // accent is encoded: U+00E9 is the same letter as e followed by U+0301.
    const std::vector<Case> cases = {
        {{u("Media/../x.png")}, ArchiveError::unsafePath(u("Media/../x.png"))},
        {{u("../x.png")}, ArchiveError::unsafePath(u("../x.png"))},
        {{u("/etc/x")}, ArchiveError::unsafePath(u("/etc/x"))},
        {{u("C:x.png")}, ArchiveError::unsafePath(u("C:x.png"))},
        {{u("Media\\x.png")}, ArchiveError::unsafePath(u("Media\\x.png"))},
        {{u("Media/a\nb.png")}, ArchiveError::unsafePath(u("Media/a\nb.png"))},
        {{u("Media/a\x7f.png")}, ArchiveError::unsafePath(u("Media/a\x7f.png"))},
        {{u("a//b")}, ArchiveError::unsafePath(u("a//b"))},
        {{u("./a")}, ArchiveError::unsafePath(u("./a"))},
        {{u("Media/con.png")}, ArchiveError::unsafePath(u("Media/con.png"))},
        {{u("Media/ x.png")}, ArchiveError::unsafePath(u("Media/ x.png"))},
        {{u("Media/Seite/index.html")}, ArchiveError::unsafePath(u("Media/Seite/index.html"))},
        {{u("Media/con.web/index.html")}, ArchiveError::unsafePath(u("Media/con.web/index.html"))},
        {{u("Media/Bild.png"), u("Media/bild.png")}, ArchiveError::duplicateEntry(u("Media/bild.png"))},
        {{u("Notizen.txt"), u("NOTIZEN.TXT")}, ArchiveError::duplicateEntry(u("NOTIZEN.TXT"))},
        {{u("Media/Caf\u00e9.png"), u("Media/Cafe\u0301.png")}, ArchiveError::duplicateEntry(u("Media/Cafe\u0301.png"))},
        {{u("Media/s.web/A.html"), u("Media/S.WEB/a.html")}, ArchiveError::duplicateEntry(u("Media/S.WEB/a.html"))},
    };
    for (const Case& entry : cases) {
        // The names serve as the label, joined by a bar when there are two.
        SCOPED_TRACE(entry.names.join(u'|').toStdString());
        Entries contents;
        for (const QString& name : entry.names) {
            contents.emplace_back(name, "x");
        }
        writeArchive(archive(), contents);

        EXPECT_EQ(test::archiveError([&] { import(); }), entry.expected);
        EXPECT_EQ(created(), QStringList());
    }
}

TEST_F(ProjectArchiveImportTest, AcceptsDirectoryEntriesAndPathsInsideWebFolders)
{
    Project project;
    Medium page{QUuid::createUuid(), Medium::Kind::web, u("Seite.web"), u("Seite")};
    // The start page index.html is not in the archive below, yet the medium is not reported as
    // missing: one file in its folder is enough.
    page.web = WebPage{WebPage::Package{u("index.html")}};
    project.media.push_back(page);
    // Inside a web folder "con" and spaces at the ends of a name are accepted, although both are
    // refused directly below Media. The pages refer to their files by path, so these names must
    // arrive unchanged.
    writeArchive(archive(), {{u("Media/"), {}}, {u("Media/Seite.web/"), {}}, {u("vorlane.json"), manifest()},
                                {u("project.json"), ProjectCodec::encode(project)},
                                {u("Media/Seite.web/con/ Bild .png"), "png"}});

    const ArchiveImport result = import();

    EXPECT_TRUE(result.missingMedia.empty());
    EXPECT_EQ(readFile(result.packagePath + u("/Media/Seite.web/con/ Bild .png")), "png");
}

TEST_F(ProjectArchiveImportTest, ExtractsOnlyWhatTheMediaUseAndReportsWhatIsMissing)
{
    Project project;
    // Returns a copy with the id it was given, so that the expected list of missing media can be
    // compared with the result as whole values.
    const auto add = [&](Medium::Kind kind, const char* fileName) {
        Medium medium{QUuid::createUuid(), kind, u(fileName), u(fileName)};
        if (kind == Medium::Kind::web) {
            medium.web = WebPage{WebPage::Package{u("index.html")}};
        }
        project.media.push_back(medium);
        return medium;
    };
    add(Medium::Kind::image, "Bild.png");
    const Medium absent = add(Medium::Kind::image, "fehlt.png");
    const Medium emptyPage = add(Medium::Kind::web, "leer.web");
    add(Medium::Kind::web, "Seite.web");
    // A web page's folder comes only from its files, a file only as a file.
    const Medium pageAsFile = add(Medium::Kind::web, "datei.web");
    const Medium fileAsFolder = add(Medium::Kind::video, "ordner.web");
    // A live page has an address and no file name, so there is nothing to extract and it must not
    // appear among the missing media.
    Medium live{QUuid::createUuid(), Medium::Kind::web, QString(), u("Live")};
    live.web = WebPage{WebPage::Live{QUrl(u("https://example.com/"))}};
    project.media.push_back(live);
    // The two fremd entries and Notizen.txt belong to no medium. They are left out without an
    // error.
    writeArchive(archive(), {{u("vorlane.json"), manifest()}, {u("project.json"), ProjectCodec::encode(project)},
                                {u("Media/Bild.png"), "png"}, {u("Media/Seite.web/index.html"), "<html>"},
                                {u("Media/datei.web"), "x"}, {u("Media/ordner.web/a.mov"), "x"},
                                {u("Media/fremd.png"), "x"}, {u("Media/fremd.web/index.html"), "x"},
                                {u("Notizen.txt"), "x"}});

    const ArchiveImport result = import();

    // The missing media come in the order of the project. datei.web is there only as a file and
    // ordner.web only as a folder, each the wrong kind for its medium, so both count as missing.
    EXPECT_EQ(result.missingMedia, std::vector<Medium>({absent, emptyPage, pageAsFile, fileAsFolder}));
    EXPECT_EQ(snapshot(result.packagePath + u("/Media")), (std::map<QString, QByteArray>{
                                                             {u("Bild.png"), "png"},
                                                             {u("Seite.web/"), {}},
                                                             {u("Seite.web/index.html"), "<html>"},
                                                         }));
    // The manifest belongs to the archive alone and is not copied into the package.
    EXPECT_EQ(entries(result.packagePath), QStringList({u("Media"), u("project.json")}));
}

// An archive packed again on another system may spell names in another
// normalisation form than its project file. They name the same media, and
// since this file system tells the forms apart, the files must carry the
// project's spelling or the media would find nothing.
TEST_F(ProjectArchiveImportTest, WritesMediaUnderTheProjectsSpellingOfTheirNames)
{
    Project project;
    project.media.push_back(Medium{QUuid::createUuid(), Medium::Kind::image, u("Caf\u00e9.png"), u("Café")});
    Medium page{QUuid::createUuid(), Medium::Kind::web, u("B\u00fchne.web"), u("Bühne")};
    page.web = WebPage{WebPage::Package{u("index.html")}};
    project.media.push_back(page);
    // The project spells both names with composed letters, the archive with a base letter and a
    // combining mark. For the page it is the folder's name that has to change, while the path
    // below it stays.
    writeArchive(archive(), {{u("vorlane.json"), manifest()}, {u("project.json"), ProjectCodec::encode(project)},
                                {u("Media/Cafe\u0301.png"), "png"}, {u("Media/Bu\u0308hne.web/index.html"), "<html>"}});

    const ArchiveImport result = import();

    EXPECT_TRUE(result.missingMedia.empty());
    // The names are compared code unit by code unit, so a file written in the archive's spelling
    // would fail here even though it looks the same when printed.
    EXPECT_EQ(entries(result.packagePath + u("/Media")), QStringList({u("B\u00fchne.web"), u("Caf\u00e9.png")}));
    EXPECT_EQ(readFile(result.packagePath + u("/Media/Caf\u00e9.png")), "png");
    EXPECT_EQ(readFile(result.packagePath + u("/Media/B\u00fchne.web/index.html")), "<html>");
}

TEST_F(ProjectArchiveImportTest, WritesTheProjectFileInTheLowestVersionThatHoldsIt)
{
    Project project;
    // Only the label changes; the contents still fit version 2. The search text must match the
    // encoder's output to the space, because replace does nothing when it finds no match, and the
    // test would then run on an ordinary version 2 file.
    QByteArray labelledFive = ProjectCodec::encode(project).replace("\"schemaVersion\": 2", "\"schemaVersion\": 5");
    writeArchive(archive(), {{u("vorlane.json"), manifest()}, {u("project.json"), labelledFive}});

    const ArchiveImport result = import();

    EXPECT_EQ(result.project, ProjectCodec::decode(labelledFive));
    // In memory the project has the current version whatever the file said. The number in the
    // written file is chosen anew, and 2 is enough for this project.
    EXPECT_EQ(result.project.schemaVersion, Project::currentSchemaVersion);
    EXPECT_EQ(JsonReader(JsonReader::parse(readFile(result.packagePath + u("/project.json")))).integer("schemaVersion"), 2);
}

TEST_F(ProjectArchiveImportTest, LeavesNothingBehindWhenExtractionFails)
{
    Project project;
    Medium page{QUuid::createUuid(), Medium::Kind::web, u("Seite.web"), u("Seite")};
    page.web = WebPage{WebPage::Package{u("a")}};
    project.media.push_back(page);
    project.media.push_back(Medium{QUuid::createUuid(), Medium::Kind::video, u("Film.mov"), u("Film")});
    // A file medium of the web page's name: a hostile archive can supply both.
    project.media.push_back(Medium{QUuid::createUuid(), Medium::Kind::video, u("Seite.web"), u("Seite")});
    // These two entries are valid and go in first, so every case gets past the checks on manifest
    // and project and fails only on its media.
    const Entries base = {{u("vorlane.json"), manifest()}, {u("project.json"), ProjectCodec::encode(project)}};
    // Returns a check that keeps its own copy of the expected error, since it is called long after
    // the argument is gone.
    const auto expectArchiveError = [](ArchiveError expected) {
        return [expected](const std::function<void()>& call) { EXPECT_EQ(test::archiveError(call), expected); };
    };
    // 300 characters, where common file systems allow 255 for one name.
    const QString longName = QString(300, u'n');

    // An empty damage function means that the archive is used as written.
    struct Case {
        const char* label;
        Entries media;
        std::function<void(QByteArray&)> damage;
        std::function<void(const std::function<void()>&)> expectFailure;
    };
    // The clashes are tried in both orders, since either the file or the folder can be there
    // first. The error names the same path both times, the one that would have to be file and
    // folder at once: Media/Seite.web/a, not Media/Seite.web/a/b.
    const std::vector<Case> cases = {
        {"a changed byte in a medium", {{u("Media/Film.mov"), test::randomBytes(100000, 3)}},
            [](QByteArray& bytes) {
                // Finds the name in front of the film's data. The name is 14 bytes long, and 5000
                // bytes past its end lies well inside the 100000 bytes of the film. Flipping one
                // bit there leaves all names and sizes intact, so only a check of the contents can
                // notice it.
                const qsizetype at = bytes.indexOf("Media/Film.mov") + 14 + 5000;
                bytes[at] = char(bytes[at] ^ 1);
            },
            [](const std::function<void()>& call) {
                EXPECT_EQ(test::archiveError(call), ArchiveError::unreadableArchive());
            }},
        // What this file system cannot hold is the archive's fault, said in its
        // terms, not a file error naming the hidden working folder.
        {"a file where a folder must go", {{u("Media/Seite.web/a"), "x"}, {u("Media/Seite.web/a/b"), "y"}}, {},
            expectArchiveError(ArchiveError::duplicateEntry(u("Media/Seite.web/a")))},
        {"a folder where a file must go", {{u("Media/Seite.web/a/b"), "y"}, {u("Media/Seite.web/a"), "x"}}, {},
            expectArchiveError(ArchiveError::duplicateEntry(u("Media/Seite.web/a")))},
        {"a file medium, then a web folder of its name", {{u("Media/Seite.web"), "x"}, {u("Media/Seite.web/a"), "y"}}, {},
            expectArchiveError(ArchiveError::duplicateEntry(u("Media/Seite.web")))},
        {"a web folder, then a file medium of its name", {{u("Media/Seite.web/a"), "y"}, {u("Media/Seite.web"), "x"}}, {},
            expectArchiveError(ArchiveError::duplicateEntry(u("Media/Seite.web")))},
        {"a name longer than the file system allows", {{u("Media/Seite.web/") + longName, "y"}}, {},
            expectArchiveError(ArchiveError::unsafePath(u("Media/Seite.web/") + longName))},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.label);
        Entries contents = base;
        contents.insert(contents.end(), entry.media.begin(), entry.media.end());
        writeArchive(archive(), contents);
        if (entry.damage) {
            QByteArray bytes = readFile(archive());
            entry.damage(bytes);
            writeFile(archive(), bytes);
        }

        entry.expectFailure([&] { import(); });
        EXPECT_EQ(created(), QStringList());
    }
}

// A failure while the package is built is said of the package, as a save
// says it, never of the hidden folder it is built in.
TEST_F(ProjectArchiveImportTest, AFailureInsideTheNewPackageNamesThePackage)
{
    Project project;
    project.media.push_back(Medium{QUuid::createUuid(), Medium::Kind::video, u("Film.mov"), u("Film")});
    // The film has 2 MiB and the limit below is 1 MiB, so writing it fails partway. The archive is
    // larger than the limit too, and must be written before the limit is set.
    writeArchive(archive(), {{u("vorlane.json"), manifest()}, {u("project.json"), ProjectCodec::encode(project)},
                                {u("Media/Film.mov"), QByteArray(2 << 20, 'v')}});
    {
        const test::FileSizeLimit limit(1 << 20);
        const auto error = test::fileError([&] { import(); });
        // Stops the test here if the import threw no file error, because the next lines look into
        // it.
        ASSERT_TRUE(error);
        EXPECT_EQ(error->path(), QDir::cleanPath(target()) + u("/Show.vellamoor/Media/Film.mov"));
        EXPECT_FALSE(error->description().contains(u(".vorlane-import-"))) << error->description().toStdString();
    }
    EXPECT_EQ(created(), QStringList());
}

// A killed import leaves its hidden working folder, with every file extracted
// so far; the next import into that folder removes it, but never one a running
// import holds.
TEST_F(ProjectArchiveImportTest, RemovesWhatAKilledImportLeftInTheFolder)
{
    writeSimpleArchive();
    // Nothing holds this folder, just as after a process has died.
    const QString leftover = path(u("Archiv/.vorlane-import-") + uuidText(QUuid::createUuid()));
    writeFile(leftover + u("/Media/Bild.png"), "png");
    writeFile(leftover + u("/project.json"), "{}");
    // Must live until the end of the test: it stands for the import that is still running, and its
    // folder has to survive the clean-up.
    const ScratchItem running = ScratchItem::create(target(), ScratchItem::Kind::importFolder);

    import();

    // The held folder and the new package are there; the leftover is gone, with the files in it.
    EXPECT_EQ(created(), QStringList({QFileInfo(running.path()).fileName(), u("Show.vellamoor")}));
}

TEST_F(ProjectArchiveImportTest, ReadsArchivesOfTheZipToolStoredButNotCompressed)
{
    PackageOnDisk package(path("Tool/Show.vellamoor"));
    package.add(Medium::Kind::image, u("Bild.png"), test::randomBytes(5000, 1));
    package.add(Medium::Kind::web, u("Seite.web"));
    writeFile(package.mediaPath(u("Seite.web/index.html")), QByteArray(4000, 'a'));
    writeFile(package.mediaPath(u("Seite.web/css/site.css")), "body{}");
    package.write();
    // Spaces after the JSON do not change its meaning, but they make the file worth compressing.
    // The zip tool stores an entry as it is when compression gains nothing, and the second half of
    // the test needs a compressed one.
    writeFile(package.path + u("/vorlane.json"), manifest() + QByteArray(2000, ' '));

    // The manifest is packed first, so it is also the entry that the error names further down.
    const QStringList files = {u("vorlane.json"), u("project.json"), u("Media")};
    // -0 stores without compression. The tool runs inside the package folder, so the entry names
    // are relative to it.
    ASSERT_EQ(test::runTool(u("zip"), QStringList({u("-0"), u("-r"), u("-q"), archive()}) + files, package.path).exitCode, 0);
    const ArchiveImport result = import();
    EXPECT_TRUE(result.missingMedia.empty());
    EXPECT_EQ(snapshot(result.packagePath + u("/Media")), snapshot(package.path + u("/Media")));

    // The zip tool would update an existing archive instead of starting a new one.
    QFile::remove(archive());
    ASSERT_EQ(test::runTool(u("zip"), QStringList({u("-r"), u("-q"), archive()}) + files, package.path).exitCode, 0);
    EXPECT_EQ(test::archiveError([&] { import(); }), ArchiveError::unsupportedEntry(u("vorlane.json")));
    // Only the package of the first import is there. Had the refused one left anything, a second
    // item would be listed.
    EXPECT_EQ(created(), QStringList({u("Show.vellamoor")}));
}

} // namespace
} // namespace vorlane
