#pragma once

#include "Foundation/Error.h"

#include <QString>
#include <QtGlobal>

#include <atomic>
#include <functional>

namespace vorlane {

// Thrown by long file work whose job was cancelled. Whoever cancelled it knows:
// the description exists for logs and is never shown as a failure.
class WorkCancelled final : public Error {
public:
    QString description() const override;
};

// The progress of one long piece of file work (an export, an import, a save
// that copies media) in bytes, and the flag that stops it.
//
// The work calls setTotal() once it knows how much it will move, advance()
// after each piece and checkCancelled() between files; advance() checks the
// flag too, so that a large file is left after at most one piece. The bytes
// done never pass the total and never go back; finish() brings them to the
// total. The report runs on the working thread, after every change.
//
// A default object reports nothing and is never cancelled. One thread uses an
// object at a time; only the flag is shared.
class WorkProgress final {
public:
    using Report = std::function<void(quint64 done, quint64 total)>;

    WorkProgress() = default;
    // cancelled, when given, must outlive the work.
    WorkProgress(Report report, const std::atomic<bool>* cancelled);

    void setTotal(quint64 total);
    // Throws WorkCancelled when the flag is set.
    void advance(quint64 bytes);
    void finish();
    // Throws WorkCancelled when the flag is set.
    void checkCancelled() const;
    bool isCancelled() const;

    quint64 done() const { return m_done; }
    quint64 total() const { return m_total; }

private:
    void report() const;

    Report m_report;
    const std::atomic<bool>* m_cancelled = nullptr;
    quint64 m_done = 0;
    quint64 m_total = 0;
};

} // namespace vorlane
