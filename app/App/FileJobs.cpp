/*
 * Lets a caller run blocking file work as if it were a plain call, while the thread that called
 * keeps handling events. Each run shares one Job with its worker thread: the worker stores byte
 * counts in atomics, and the cancel flag travels the other way. The list of jobs itself is touched
 * by the calling side, not by the worker. Because the wait is an event loop, a second run can
 * start inside the first, which is why the keys are checked.
 */
#include "App/FileJobs.h"

#include "Foundation/Tr.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QLocale>
#include <QPointer>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <exception>

namespace vorlane {
namespace {

// Often enough for a smooth bar, rare enough to cost nothing.
constexpr int fileJobPollMs = 100;
// The bar counts in thousandths because QProgressDialog takes int values, which byte counts above
// 2 GB would overflow.
constexpr int fileJobBarSteps = 1000;

// Makes spellings of one path compare equal: "/a/b/../x" and "/a/x/" both become "/a/x".
QString fileJobKey(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace

QString FileJobBusy::description() const
{
    return vtr("Mit diesem Projekt wird gerade gearbeitet. Bitte warten, bis der laufende Vorgang beendet ist.");
}

QString FileJobs::title(Kind kind)
{
    // There is no default label, so the compiler can warn about a kind that is added but not
    // handled; copyMedia takes the return after the switch.
    switch (kind) {
    case Kind::exportArchive:
        return vtr("Archiv wird exportiert …");
    case Kind::importArchive:
        return vtr("Archiv wird importiert …");
    case Kind::openProject:
        return vtr("Projekt wird geöffnet …");
    case Kind::copyMedia:
        break;
    }
    return vtr("Medien werden kopiert …");
}

QString FileJobs::quitQuestion(Kind kind)
{
    switch (kind) {
    case Kind::exportArchive:
        return vtr("Export läuft noch …");
    case Kind::importArchive:
        return vtr("Import läuft noch …");
    case Kind::openProject:
        return vtr("Ein Projekt wird noch geöffnet …");
    case Kind::copyMedia:
        break;
    }
    return vtr("Medien werden noch kopiert …");
}

QString FileJobs::byteText(quint64 done, quint64 total)
{
    const QLocale german(QLocale::German, QLocale::Germany);
    // formattedDataSize takes a signed number, so larger counts are capped instead of turning
    // negative. Units step by 1024: 1610612736 bytes read "1,5 GB".
    return vtr("%1 von %2")
        .arg(german.formattedDataSize(qint64(std::min<quint64>(done, INT64_MAX)), 1, QLocale::DataSizeTraditionalFormat),
            german.formattedDataSize(qint64(std::min<quint64>(total, INT64_MAX)), 1, QLocale::DataSizeTraditionalFormat));
}

FileJobs::FileJobs(QObject* parent) : QObject(parent) {}

FileJobs::~FileJobs()
{
    cancelAll();
}

bool FileJobs::isBusy(const QString& key) const
{
    const QString wanted = fileJobKey(key);
    return std::any_of(m_jobs.begin(), m_jobs.end(), [&](const auto& job) { return job->key == wanted; });
}

std::optional<FileJobs::Kind> FileJobs::runningKind() const
{
    // Jobs are appended when they start, so the last entry is the newest.
    return m_jobs.empty() ? std::nullopt : std::optional<Kind>(m_jobs.back()->kind);
}

// Only raises the flags; a job leaves the list in its own run(), so isBusy() can stay true for a
// while afterwards.
void FileJobs::cancelAll()
{
    for (const auto& job : m_jobs) {
        job->cancelled = true;
    }
}

void FileJobs::run(Kind kind, const QString& key, QWidget* parent, const std::function<void(WorkProgress&)>& work)
{
    if (isBusy(key)) {
        throw FileJobBusy();
    }
    auto job = std::make_shared<Job>();
    job->kind = kind;
    job->key = fileJobKey(key);
    m_jobs.push_back(job);

    std::exception_ptr failure;
    // work and failure are captured by reference, which holds only because run() does not return
    // before the thread has ended.
    std::unique_ptr<QThread> thread(QThread::create([job, &work, &failure] {
        WorkProgress progress(
            [&job = *job](quint64 done, quint64 total) {
                // Relaxed order is enough, since the numbers serve only the display and update()
                // copes with a pair that does not match.
                job.total.store(total, std::memory_order_relaxed);
                job.done.store(done, std::memory_order_relaxed);
            },
            &job->cancelled);
        try {
            work(progress);
        } catch (...) {
            // An exception leaving the thread function would end the program, so it is carried
            // over to the caller.
            failure = std::current_exception();
        }
    }));

    QEventLoop loop;
    // Connected before the start; the signal is queued from the worker, so work that ends at once
    // still ends the loop.
    connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);

    QPointer<QProgressDialog> dialog;
    const auto update = [&] {
        if (!dialog) {
            return;
        }
        const quint64 total = job->total.load(std::memory_order_relaxed);
        const quint64 done = std::min(job->done.load(std::memory_order_relaxed), total);
        // Done 300 of 1200 gives step 250; the total is 0 until the first report.
        dialog->setValue(total == 0 ? 0 : int(double(done) / double(total) * fileJobBarSteps));
        dialog->setLabelText(title(kind) + u'\n' + byteText(done, total));
    };
    QTimer showTimer;
    showTimer.setSingleShot(true);
    connect(&showTimer, &QTimer::timeout, &loop, [&] {
        dialog = new QProgressDialog(title(kind), vtr("Abbrechen"), 0, fileJobBarSteps, parent);
        dialog->setAttribute(Qt::WA_DeleteOnClose, false);
        dialog->setWindowTitle(vtr("Vorlane"));
        dialog->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
        // Otherwise the dialog would reset and hide at step 1000, although the work may still be
        // finishing.
        dialog->setAutoClose(false);
        dialog->setAutoReset(false);
        dialog->setMinimumWidth(360);
        // Closing the dialog, as the application's quitting does, cancels too.
        connect(dialog, &QProgressDialog::canceled, &loop, [job] { job->cancelled = true; });
        update();
        dialog->show();
        Q_EMIT dialogShown(dialog);
    });
    QTimer pollTimer;
    connect(&pollTimer, &QTimer::timeout, &loop, update);

    thread->start();
    showTimer.start(std::max(0, m_dialogDelayMs));
    pollTimer.start(fileJobPollMs);
    loop.exec();
    // The loop also ends when the application quits: the job is stopped then.
    if (!thread->isFinished()) {
        job->cancelled = true;
        // Blocks until the work reaches its next check of the flag.
        thread->wait();
    }
    delete dialog.data();
    // Removed before the failure is thrown on, so the caller can use the key again at once.
    m_jobs.erase(std::find(m_jobs.begin(), m_jobs.end(), job));
    if (failure) {
        std::rethrow_exception(failure);
    }
}

} // namespace vorlane
