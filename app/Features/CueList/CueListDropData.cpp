/*
 * Turns drag data into items for the cue list and back, and runs the empty state that stands in
 * for the list. Its drag events and its drop share the same decoding, so a drag is welcomed on
 * entry by the rule that later decides the drop. The items then go to the callback given at
 * construction; the widget itself changes no project.
 */
#include "Features/CueList/CueListDropData.h"

#include "Foundation/Tr.h"
#include "UI/EmptyStateLayout.h"
#include "UI/SystemSymbol.h"
#include "UI/Theme.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QUrl>
#include <QVBoxLayout>

namespace vorlane {

std::vector<CueListDrop> cueListDrops(const QMimeData& data)
{
    if (data.hasFormat(mediumReferenceFormat)) {
        // A reference that cannot be decoded does not end the search: the data is then still
        // looked through for local files.
        if (const std::optional<MediumReference> reference = decodeMediumReference(data.data(mediumReferenceFormat))) {
            return {CueListDrop{CueListDrop::Medium{reference->id}}};
        }
    }
    std::vector<CueListDrop> items;
    if (data.hasUrls()) {
        for (const QUrl& url : data.urls()) {
            // Only files on this machine can be copied into the package.
            if (url.isLocalFile()) {
                items.push_back(CueListDrop{CueListDrop::File{url.toLocalFile()}});
            }
        }
    }
    return items;
}

QMimeData* mediumReferenceMimeData(const QUuid& mediumID)
{
    auto* data = new QMimeData;
    data->setData(mediumReferenceFormat, encodeMediumReference(MediumReference{mediumID}));
    return data;
}

CueListEmptyState::CueListEmptyState(Drop drop, QWidget* parent) : QWidget(parent), m_drop(std::move(drop))
{
    setAcceptDrops(true);
    layOutEmptyState(this, u"list.number", vtr("Noch keine Cues"),
        vtr("Medien aus dem Medienbereich oder dem Dateimanager hierher ziehen. Bilder stehen 5 s, Videos laufen in voller Länge."));
}

void CueListEmptyState::setLocked(bool locked)
{
    m_isLocked = locked;
}

// The lock is asked again here, since it may have been set while the drag was already over the
// widget.
bool CueListEmptyState::drop(const QMimeData& data)
{
    if (m_isLocked) {
        return false;
    }
    const std::vector<CueListDrop> items = cueListDrops(data);
    if (items.empty()) {
        return false;
    }
    if (m_drop) {
        m_drop(items);
    }
    return true;
}

void CueListEmptyState::dragEnterEvent(QDragEnterEvent* event)
{
    if (!m_isLocked && !cueListDrops(*event->mimeData()).empty()) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

// Does not decode the data again: Qt sends moves only after dragEnterEvent has accepted the drag,
// so just the lock can have changed.
void CueListEmptyState::dragMoveEvent(QDragMoveEvent* event)
{
    if (!m_isLocked) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void CueListEmptyState::dropEvent(QDropEvent* event)
{
    if (drop(*event->mimeData())) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

} // namespace vorlane
