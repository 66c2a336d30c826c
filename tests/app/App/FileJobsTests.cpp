/*
 * Runs jobs through FileJobs and checks threading, the progress dialog, cancelling, refusal of a
 * second job and the German texts. FileJobs::run blocks its caller until the work ends, yet main
 * thread events are still served meanwhile. The tests lean on this: they queue a zero timer or
 * connect to dialogShown before calling run, and that callback then releases, cancels or questions
 * the job from inside the call. Results come back through captured locals, and a cancelled job
 * surfaces as WorkCancelled thrown from run.
 */
#include "App/FileJobs.h"

#include "Features/Archive/ArchiveCommands.h"
#include "System/QuitConfirmation.h"
#include "app/AlertAnswers.h"
#include "support/FileTree.h"
#include "support/PackageOnDisk.h"
#include "support/QtPrinters.h"
#include "support/Utf8.h"

#include <QApplication>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <unistd.h>

namespace vorlane {
namespace {

using test::u;

// Presses the dialog's "Abbrechen", as the operator does.
void pressFileJobCancel(QProgressDialog* dialog)
{
    // The button is found by its visible text, so a dialog with another caption is left alone and
    // its job keeps running.
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        if (button->text() == u("Abbrechen")) {
            button->click();
        }
    }
}

// Work that runs until it is cancelled, or until released.
struct HeldFileJobWork {
    // Atomic because the main thread sets it while the worker polls it. It also makes the struct
    // uncopyable, so the tests pass it with std::ref, and the timer and the worker then share one
    // flag.
    std::atomic<bool> released{false};
    std::atomic<bool> started{false};

    void operator()(WorkProgress& progress)
    {
        // One of four MiB is reported before the loop starts, so the dialog has a fixed text to
        // show for as long as the work is held: "1,0 MB von 4,0 MB".
        progress.setTotal(4 << 20);
        progress.advance(1 << 20);
        started = true;
        while (!released) {
            // The way out for a job that nobody releases: once cancelled, this call throws, the
            // loop is left and finish() is not reached.
            progress.checkCancelled();
            QThread::yieldCurrentThread();
        }
        progress.finish();
    }
};

TEST(FileJobsTest, RunsTheWorkOnAnotherThreadAndHandsBackItsResultOrError)
{
    FileJobs jobs;
    QThread* worker = nullptr;
    int result = 0;
    // The lambda may write to locals of the test by reference because run returns only after the
    // work has ended, so the reads below cannot race with it.
    jobs.run(FileJobs::Kind::exportArchive, u("/tmp/a.vellamoor"), nullptr, [&](WorkProgress&) {
        worker = QThread::currentThread();
        result = 42;
    });
    EXPECT_EQ(result, 42);
    EXPECT_NE(worker, QThread::currentThread());
    EXPECT_FALSE(jobs.isBusy());

    // An exception thrown on the worker reaches the caller with its type intact, and the busy
    // state is cleared on this path too.
    EXPECT_THROW(jobs.run(FileJobs::Kind::importArchive, u("/tmp/b.vorlane"), nullptr,
                     [](WorkProgress&) { throw WorkCancelled(); }),
        WorkCancelled);
    EXPECT_FALSE(jobs.isBusy());
}

TEST(FileJobsTest, TheMainThreadGoesOnWhileAJobRunsAndAShortJobShowsNoDialog)
{
    FileJobs jobs;
    int dialogs = 0;
    QObject::connect(&jobs, &FileJobs::dialogShown, [&](QProgressDialog*) { ++dialogs; });
    // If run blocked the main thread without serving events, the timer would never fire and this
    // test would hang instead of failing.
    HeldFileJobWork work;
    // The work ends only when a timer of the main thread has fired.
    QTimer::singleShot(0, [&] { work.released = true; });
    jobs.run(FileJobs::Kind::copyMedia, u("/tmp/a.vellamoor"), nullptr, std::ref(work));
    EXPECT_TRUE(work.released);
    // The dialog delay is left at its default here, and the job ends on the first timer, before
    // that delay has passed.
    EXPECT_EQ(dialogs, 0);
}

TEST(FileJobsTest, ItsDialogShowsTheBytesAndAbbrechenCancelsTheJob)
{
    QWidget window;
    window.show();
    FileJobs jobs;
    // With no delay the dialog appears even for a short job. Nothing sets released in this test,
    // so pressing the button is the only way the job ends.
    jobs.setDialogDelay(0);
    QString label;
    QString title;
    bool isWindowModal = false;
    HeldFileJobWork work;
    QObject::connect(&jobs, &FileJobs::dialogShown, [&](QProgressDialog* dialog) {
        // The first report may not have been seen yet.
        QTimer::singleShot(150, dialog, [&, dialog] {
            label = dialog->labelText();
            title = dialog->windowTitle();
            isWindowModal = dialog->windowModality() == Qt::WindowModal;
            pressFileJobCancel(dialog);
        });
    });

    EXPECT_THROW(jobs.run(FileJobs::Kind::exportArchive, u("/tmp/a.vellamoor"), &window, std::ref(work)), WorkCancelled);

    EXPECT_EQ(label, u("Archiv wird exportiert …\n1,0 MB von 4,0 MB"));
    EXPECT_EQ(title, u("Vorlane"));
    EXPECT_TRUE(isWindowModal);
    EXPECT_FALSE(jobs.isBusy());
}

TEST(FileJobsTest, ASecondJobOnTheSameProjectIsRefusedWhileAnotherMayRun)
{
    FileJobs jobs;
    HeldFileJobWork first;
    bool refused = false;
    bool otherRan = false;
    std::optional<FileJobs::Kind> running;
    // The callback runs inside the outer run call, so the first job is still held while the two
    // others are tried. It must release the first job last, or there would be no running job to
    // collide with.
    QTimer::singleShot(0, [&] {
        running = jobs.runningKind();
        try {
            // "/tmp/x/../a.vellamoor" names the same project as "/tmp/a.vellamoor", so the
            // comparison has to work on the cleaned path and not on the spelling.
            jobs.run(FileJobs::Kind::copyMedia, u("/tmp/x/../a.vellamoor"), nullptr, [](WorkProgress&) {});
        } catch (const FileJobBusy& error) {
            refused = error.description().startsWith(u("Mit diesem Projekt wird gerade gearbeitet."));
        }
        // A different path is accepted, and this nested run returns only when its own work is
        // done, so otherRan is settled before the first job is released.
        jobs.run(FileJobs::Kind::importArchive, u("/tmp/b.vorlane"), nullptr, [&](WorkProgress&) { otherRan = true; });
        first.released = true;
    });
    jobs.run(FileJobs::Kind::exportArchive, u("/tmp/a.vellamoor"), nullptr, std::ref(first));

    EXPECT_EQ(running, FileJobs::Kind::exportArchive);
    EXPECT_TRUE(refused);
    EXPECT_TRUE(otherRan);
}

TEST(FileJobsTest, CancelAllStopsTheRunningJob)
{
    FileJobs jobs;
    HeldFileJobWork work;
    // Nothing releases the work, so the run below can only end through the cancellation.
    QTimer::singleShot(0, [&] { jobs.cancelAll(); });
    EXPECT_THROW(jobs.run(FileJobs::Kind::importArchive, u("/tmp/b.vorlane"), nullptr, std::ref(work)), WorkCancelled);
}

TEST(FileJobsTest, SaysWhatRunsInGerman)
{
    struct Case {
        FileJobs::Kind kind;
        const char* title;
        const char* question;
    };
    const Case cases[] = {
        {FileJobs::Kind::exportArchive, "Archiv wird exportiert …", "Export läuft noch …"},
        {FileJobs::Kind::importArchive, "Archiv wird importiert …", "Import läuft noch …"},
        {FileJobs::Kind::copyMedia, "Medien werden kopiert …", "Medien werden noch kopiert …"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(FileJobs::title(c.kind), u(c.title));
        EXPECT_EQ(FileJobs::quitQuestion(c.kind), u(c.question));
    }
    // 1288490189 bytes is just over 1.2 times 2^30, which gives "1,2 GB" in units of 1024 with a
    // decimal comma. The cast comes before the shift because 2 << 30 does not fit into an int.
    EXPECT_EQ(FileJobs::byteText(quint64(1288490189), quint64(2) << 30), u("1,2 GB von 2,0 GB"));
}

TEST(FileJobsTest, QuittingDuringAJobAsksAndOnlyBeendenStopsIt)
{
    struct Case {
        const char* answer;
        bool stops;
    };
    for (const Case c : {Case{"Abbrechen", false}, Case{"Beenden", true}}) {
        SCOPED_TRACE(c.answer);
        // The answer is set up before the question is asked, and the object records what was
        // shown. "Abbrechen" must be the default button in both cases, whichever answer is given.
        test::AlertAnswers answers({u(c.answer)});
        EXPECT_EQ(QuitConfirmation::confirmStoppingJob(u("Export läuft noch …")), c.stops);
        // Fatal on purpose, since front() on an empty list would be undefined.
        ASSERT_EQ(answers.seen().size(), 1u);
        EXPECT_EQ(answers.seen().front().text, u("Export läuft noch …"));
        EXPECT_EQ(answers.seen().front().defaultButton, u("Abbrechen"));
    }
}

// A large medium (sparse, so that it costs no disk) keeps the export busy
// long enough for "Abbrechen".
TEST(FileJobsTest, ACancelledExportShowsNothingAndLeavesNoArchive)
{
    QTemporaryDir dir;
    test::PackageOnDisk package(dir.filePath(u("Messe.vellamoor")));
    package.add(Medium::Kind::video, u("Film.mov"), QByteArray("x"));
    // Extends the one-byte file to 1 GiB; the added range reads as zeros.
    ASSERT_EQ(::truncate(QFile::encodeName(package.mediaPath(u("Film.mov"))).constData(), off_t(1) << 30), 0);
    package.write();
    const QString folder = dir.filePath(u("Ziel"));
    QDir().mkpath(folder);

    FileJobs jobs;
    jobs.setDialogDelay(0);
    // The click comes as soon as the dialog is shown, with no wait for a first report, because the
    // label does not matter here.
    QObject::connect(&jobs, &FileJobs::dialogShown, [](QProgressDialog* dialog) { pressFileJobCancel(dialog); });
    struct Prompts final : ArchivePrompts {
        QString destination;
        // Collects both inform and warn, so one empty list proves that neither was called.
        QStringList said;
        std::optional<QString> archiveToWrite(const QString&) override { return destination; }
        std::optional<QString> archiveToRead() override { return std::nullopt; }
        void inform(const QString& text) override { said << text; }
        void warn(const QString& text) override { said << text; }
    };
    auto prompts = std::make_unique<Prompts>();
    prompts->destination = folder + u("/Messe.vorlane");
    // Taken before the move, which leaves prompts null; the object itself now belongs to commands
    // and is read through this reference afterwards.
    Prompts& seen = *prompts;
    ArchiveCommands commands(ArchiveCommands::Documents{{}, {}, &jobs}, std::move(prompts));
    commands.setPackagePath(package.path);

    commands.exportProject();

    EXPECT_EQ(seen.said, QStringList());
    // The target folder must be empty again, so a partly written archive or a leftover helper file
    // would fail here as well.
    EXPECT_EQ(test::entries(folder), QStringList());
}

} // namespace
} // namespace vorlane
