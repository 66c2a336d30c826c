#pragma once

#include "Foundation/Error.h"
#include "Foundation/WorkProgress.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QProgressDialog;
class QWidget;

namespace vorlane {

// A job refused because another one works on the same project.
class FileJobBusy final : public Error {
public:
    QString description() const override;
};

// Runs long file work (archive export and import, saves that copy media,
// reading a project package) on a
// worker thread, so that the engine, its timers and the output windows'
// animation go on while it runs: the calling main thread waits in a local
// event loop. A job that takes longer than dialogDelayMs shows a window-modal
// progress dialog with its title, the bytes done of the total and "Abbrechen".
//
// The work gets values copied before it starts and must not touch anything
// the main thread changes; whatever it produces is taken over by the caller
// after run() returns. Main thread only.
class FileJobs final : public QObject {
    Q_OBJECT
public:
    enum class Kind { exportArchive, importArchive, copyMedia, openProject };

    // "Archiv wird exportiert …", "Archiv wird importiert …", "Medien werden kopiert …",
    // "Projekt wird geöffnet …".
    static QString title(Kind kind);
    // The question before quitting while a job of the kind runs, e.g. "Export läuft noch …".
    static QString quitQuestion(Kind kind);

    // Long enough that a short job never flashes a dialog.
    static constexpr int dialogDelayMs = 500;

    explicit FileJobs(QObject* parent = nullptr);
    // Cancels what still runs and waits for it.
    ~FileJobs() override;

    // Runs work on a worker thread and returns once it has ended; its
    // exception is thrown here (WorkCancelled after "Abbrechen", cancelAll()
    // or the application's quitting). key names what the job works on (a
    // package or archive path): while a job of that key runs, another one is
    // refused with FileJobBusy before it starts. The dialog's parent is parent.
    void run(Kind kind, const QString& key, QWidget* parent, const std::function<void(WorkProgress&)>& work);

    bool isBusy() const { return !m_jobs.empty(); }
    bool isBusy(const QString& key) const;
    // The kind of the job started last of those that run.
    std::optional<Kind> runningKind() const;
    // Every running job stops at its next check.
    void cancelAll();

    // Tests shorten the delay; 0 shows the dialog at once.
    void setDialogDelay(int milliseconds) { m_dialogDelayMs = milliseconds; }

    // "1,2 GB von 2,0 GB".
    static QString byteText(quint64 done, quint64 total);

Q_SIGNALS:
    // The job's dialog has been shown (tests press its buttons).
    void dialogShown(QProgressDialog* dialog);

private:
    struct Job {
        Kind kind;
        QString key;
        std::atomic<bool> cancelled{false};
        std::atomic<quint64> done{0};
        std::atomic<quint64> total{0};
    };

    std::vector<std::shared_ptr<Job>> m_jobs;
    int m_dialogDelayMs = dialogDelayMs;
};

} // namespace vorlane
