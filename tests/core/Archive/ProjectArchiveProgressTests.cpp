/*
 * Checks what long jobs report while they run and what is left when they are cancelled: export,
 * import and a save that copies media. A ProgressRecord collects the reports and can set the
 * cancel flag at a chosen one. The cancel tests first run a job to its end to learn how many
 * reports it makes, then repeat it once for each report and cancel there. After each cancelled
 * run, snapshots of the folders must equal those taken before. The last test checks the arithmetic
 * of WorkProgress by itself.
 */
#include "Archive/ProjectArchive.h"

#include "Foundation/WorkProgress.h"
#include "Storage/FileReplacement.h"
#include "Storage/PortableFileWrapper.h"
#include "support/ArchiveTestSupport.h"
#include "support/FileTree.h"
#include "support/PackageOnDisk.h"
#include "support/QtPrinters.h"
#include "support/Utf8.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <optional>
#include <vector>

namespace vorlane {
namespace {

using test::entries;
using test::PackageOnDisk;
using test::snapshot;
using test::u;
using test::writeFile;

// Every report of one job, and the flag that a chosen report sets, as an
// operator pressing "Abbrechen" at that moment would.
struct ProgressRecord {
    std::vector<std::pair<quint64, quint64>> reports;
    // Atomic because WorkProgress takes a pointer to an atomic flag. It also makes the record
    // impossible to copy, which suits progress(), as that hands out the record's address.
    std::atomic<bool> cancelled{false};
    std::optional<std::size_t> cancelAtReport; // 1 for the first

    // The result points back into this record, so the record must outlive it.
    WorkProgress progress()
    {
        return WorkProgress(
            [this](quint64 done, quint64 total) {
                reports.emplace_back(done, total);
                // The report is stored before the comparison, so 1 means the first. Setting the
                // flag does not stop the job by itself; the job has to notice it at its next
                // check.
                if (cancelAtReport && reports.size() == *cancelAtReport) {
                    cancelled = true;
                }
            },
            &cancelled);
    }
};

// The reports grow monotonically under one total and end at it.
void expectSteadyProgress(const ProgressRecord& record, quint64 expectedTotal)
{
    // Leaves only this helper, not the calling test, but it keeps back() below from being used on
    // an empty list.
    ASSERT_FALSE(record.reports.empty());
    quint64 previous = 0;
    for (const auto& [done, total] : record.reports) {
        EXPECT_EQ(total, expectedTotal);
        EXPECT_GE(done, previous);
        EXPECT_LE(done, total);
        previous = done;
    }
    EXPECT_EQ(record.reports.back().first, expectedTotal);
}

// Three small media, a film of several MiB (so that a cancel can fall inside
// it) and a web page folder.
class ArchiveProgressTest : public ::testing::Test {
protected:
    ArchiveProgressTest()
    {
        m_package.add(Medium::Kind::image, u("Bild.png"), "png-bytes");
        m_package.add(Medium::Kind::video, u("Film.mov"), m_film);
        m_package.add(Medium::Kind::audio, u("Ton.wav"), "wav");
        m_package.add(Medium::Kind::web, u("Seite.web"));
        writeFile(m_package.mediaPath(u("Seite.web/index.html")), "<html>");
        writeFile(m_package.mediaPath(u("Seite.web/css/site.css")), "body{}");
        // Comes after all media have been added, so that the project file lists them.
        m_package.write();
        QDir().mkpath(path("Ziel"));
    }

    QString path(const char* relative) const { return m_dir.filePath(u(relative)); }
    QString archive() const { return path("Ziel/Messe.vorlane"); }

    // The order of the members matters: m_package is built from path(), which needs m_dir.
    QTemporaryDir m_dir;
    PackageOnDisk m_package{path("Quelle/Messe.vellamoor")};
    const QByteArray m_film = test::randomBytes(3 * 1024 * 1024 + 5, 3);
};

TEST_F(ArchiveProgressTest, ExportReportsEveryByteOfTheEntriesUpToTheTotal)
{
    ProgressRecord record;
    WorkProgress progress = record.progress();
    ProjectArchive::exportArchive(m_package.path, archive(), progress);

    // All entries count towards the total, the manifest and the project file included, so the sum
    // is taken from the finished archive.
    quint64 entryBytes = 0;
    for (const auto& [name, data] : test::entryContents(archive())) {
        entryBytes += quint64(data.size());
    }
    expectSteadyProgress(record, entryBytes);
    // The film moves in pieces: the dialog moves while it is written.
    EXPECT_GE(record.reports.size(), 8u);
}

TEST_F(ArchiveProgressTest, ImportReportsTheExtractedMediaUpToTheTotal)
{
    ProjectArchive::exportArchive(m_package.path, archive());
    ProgressRecord record;
    WorkProgress progress = record.progress();
    ProjectArchive::importArchive(archive(), path("Ziel"), u("vellamoor"), progress);

    // The film, then 9 bytes for "png-bytes", 3 for "wav" and 6 each for "<html>" and "body{}",
    // 3145757 in all. Manifest and project file do not count here, unlike in the export.
    expectSteadyProgress(record, quint64(m_film.size()) + 9 + 3 + 6 + 6);
}

TEST_F(ArchiveProgressTest, ExportCancelledAtAnyReportLeavesNoArchiveAndTheSourceAsItWas)
{
    ProgressRecord full;
    WorkProgress fullProgress = full.progress();
    ProjectArchive::exportArchive(m_package.path, path("Ziel/Probe.vorlane"), fullProgress);
    // The trial run's archive must go, because the loop expects an empty folder after each
    // cancelled export.
    QFile::remove(path("Ziel/Probe.vorlane"));
    const auto source = snapshot(path("Quelle"));

    // The last round cancels at the final report, when all bytes are done. It must still throw, so
    // the flag has to be looked at once more before the archive takes its place.
    for (std::size_t at = 1; at <= full.reports.size(); ++at) {
        SCOPED_TRACE(at);
        ProgressRecord record;
        record.cancelAtReport = at;
        WorkProgress progress = record.progress();
        EXPECT_THROW(ProjectArchive::exportArchive(m_package.path, archive(), progress), WorkCancelled);
        EXPECT_EQ(record.reports.size(), at); // stopped at the next check
        EXPECT_EQ(entries(path("Ziel")), QStringList());
        EXPECT_EQ(snapshot(path("Quelle")), source);
    }
}

TEST_F(ArchiveProgressTest, CancelledExportKeepsAnArchiveThatWasThere)
{
    writeFile(archive(), "old archive");
    ProgressRecord record;
    // By the third report the job is under way, so the old archive must stay untouched until the
    // new one is complete.
    record.cancelAtReport = 3;
    WorkProgress progress = record.progress();

    EXPECT_THROW(ProjectArchive::exportArchive(m_package.path, archive(), progress), WorkCancelled);

    EXPECT_EQ(snapshot(path("Ziel")), (std::map<QString, QByteArray>{{u("Messe.vorlane"), "old archive"}}));
}

TEST_F(ArchiveProgressTest, ImportCancelledAtAnyReportLeavesNoPackageAndTheArchiveAsItWas)
{
    ProjectArchive::exportArchive(m_package.path, archive());
    ProgressRecord full;
    WorkProgress fullProgress = full.progress();
    const ArchiveImport imported = ProjectArchive::importArchive(archive(), path("Ziel"), u("vellamoor"), fullProgress);
    // Removes the package of the trial run, so that the snapshot holds the archive alone and any
    // remains of a cancelled import show up as a difference.
    ASSERT_TRUE(FileReplacement::removeItem(imported.packagePath));
    const auto before = snapshot(path("Ziel"));

    for (std::size_t at = 1; at <= full.reports.size(); ++at) {
        SCOPED_TRACE(at);
        ProgressRecord record;
        record.cancelAtReport = at;
        WorkProgress progress = record.progress();
        EXPECT_THROW(ProjectArchive::importArchive(archive(), path("Ziel"), u("vellamoor"), progress), WorkCancelled);
        // No further report may follow the one that cancelled, which means that no more work was
        // done in between.
        EXPECT_EQ(record.reports.size(), at);
        EXPECT_EQ(snapshot(path("Ziel")), before);
    }
}

TEST_F(ArchiveProgressTest, CancelBeforeTheStartWritesNothing)
{
    ProjectArchive::exportArchive(m_package.path, archive());
    const auto before = snapshot(path("Ziel"));
    // Set from the beginning, so both calls must throw before they create anything. The report
    // function is left empty, which WorkProgress has to accept.
    std::atomic<bool> cancelled{true};
    WorkProgress progress({}, &cancelled);

    EXPECT_THROW(ProjectArchive::exportArchive(m_package.path, path("Ziel/Zweites.vorlane"), progress), WorkCancelled);
    EXPECT_THROW(ProjectArchive::importArchive(archive(), path("Ziel"), u("vellamoor"), progress), WorkCancelled);

    EXPECT_EQ(snapshot(path("Ziel")), before);
}

// A save onto another file system copies the media: the same rules as the archive.
TEST_F(ArchiveProgressTest, SaveThatCopiesMediaReportsAndCancelsCleanly)
{
    const PortableFileWrapper::Ptr tree = PortableFileWrapper::fromPath(m_package.path);
    const QString copy = path("Ziel/Kopie.vellamoor");
    // Folders appear in the snapshot with no bytes, so the sum is that of the files, project file
    // included.
    quint64 packageBytes = 0;
    for (const auto& [name, data] : snapshot(m_package.path)) {
        packageBytes += quint64(data.size());
    }
    EXPECT_EQ(tree->bytesToCopy(copy), packageBytes);
    EXPECT_EQ(tree->bytesToCopy(m_package.path), 0u); // saved in place, everything is linked

    ProgressRecord full;
    WorkProgress fullProgress = full.progress();
    // Completes one save first. The cancelled saves below then write over an existing package and
    // must leave it whole.
    tree->write(copy, PortableFileWrapper::atomic, copy, fullProgress);
    // Asked again now that the copy exists, the byte count must still equal the total that was
    // reported.
    expectSteadyProgress(full, tree->bytesToCopy(copy));
    const auto saved = snapshot(copy);
    EXPECT_EQ(saved, snapshot(m_package.path));
    const auto source = snapshot(path("Quelle"));

    for (std::size_t at = 1; at <= full.reports.size(); ++at) {
        SCOPED_TRACE(at);
        ProgressRecord record;
        record.cancelAtReport = at;
        WorkProgress progress = record.progress();
        EXPECT_THROW(tree->write(copy, PortableFileWrapper::atomic, copy, progress), WorkCancelled);
        // The earlier save stays whole, and no hidden temporary item is left.
        EXPECT_EQ(entries(path("Ziel")), QStringList({u("Kopie.vellamoor")}));
        EXPECT_EQ(snapshot(copy), saved);
        EXPECT_EQ(snapshot(path("Quelle")), source);
    }
}

TEST(WorkProgressTest, NeverPassesTheTotalNorGoesBack)
{
    std::vector<std::pair<quint64, quint64>> reports;
    // Without a cancel flag the job cannot be cancelled, and isCancelled() must answer false.
    WorkProgress progress([&](quint64 done, quint64 total) { reports.emplace_back(done, total); }, nullptr);
    progress.setTotal(10);
    progress.advance(4);
    progress.advance(0); // no change, no report
    progress.advance(20); // a file that grew
    progress.advance(1);
    progress.finish();

    using Reports = std::vector<std::pair<quint64, quint64>>;
    // setTotal reports 0 of 10 and the first step 4. The step of 20 would make 24 and is cut to
    // 10. The step of 1 and finish() then change nothing, so they add no report.
    EXPECT_EQ(reports, (Reports{{0, 10}, {4, 10}, {10, 10}}));
    EXPECT_FALSE(progress.isCancelled());
}

} // namespace
} // namespace vorlane
