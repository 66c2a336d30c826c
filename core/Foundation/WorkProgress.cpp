#include "Foundation/WorkProgress.h"

#include "Foundation/Tr.h"

#include <algorithm>
#include <utility>

namespace vorlane {

QString WorkCancelled::description() const
{
    return vtr("Der Vorgang wurde abgebrochen.");
}

WorkProgress::WorkProgress(Report report, const std::atomic<bool>* cancelled)
    : m_report(std::move(report)), m_cancelled(cancelled)
{
}

void WorkProgress::setTotal(quint64 total)
{
    m_total = total;
    m_done = std::min(m_done, m_total);
    report();
}

void WorkProgress::advance(quint64 bytes)
{
    checkCancelled();
    // A file that grew while it was copied fails on its own; its extra bytes
    // must not carry the count past the total.
    const quint64 done = std::min(m_total, m_done + std::min(bytes, m_total - m_done));
    if (done != m_done) {
        m_done = done;
        report();
    }
}

void WorkProgress::finish()
{
    if (m_done != m_total) {
        m_done = m_total;
        report();
    }
}

bool WorkProgress::isCancelled() const
{
    return m_cancelled != nullptr && m_cancelled->load(std::memory_order_relaxed);
}

void WorkProgress::checkCancelled() const
{
    if (isCancelled()) {
        throw WorkCancelled();
    }
}

void WorkProgress::report() const
{
    if (m_report) {
        m_report(m_done, m_total);
    }
}

} // namespace vorlane
