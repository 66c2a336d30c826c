#pragma once

#include "Storage/CueListDrop.h"

#include <QString>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <vector>

class QMimeData;

namespace vorlane {

// The MIME format of a dragged medium of the open project.
inline const QString mediumReferenceFormat = QStringLiteral("application/x-de.ostravelk.vorlane.medium-reference");

// What a drag carries for the cue list: its medium reference when it offers a
// readable one (then nothing else), else its local files in order. Empty for
// anything else.
std::vector<CueListDrop> cueListDrops(const QMimeData& data);
// The drag data of one medium, as the media library makes it.
QMimeData* mediumReferenceMimeData(const QUuid& mediumID);

// The place of the list while the project has no cues: a hint that takes
// drops of media anywhere on it, unless it is locked.
class CueListEmptyState final : public QWidget {
    Q_OBJECT
public:
    using Drop = std::function<void(const std::vector<CueListDrop>& items)>;

    CueListEmptyState(Drop drop, QWidget* parent = nullptr);

    bool isLocked() const { return m_isLocked; }
    void setLocked(bool locked);
    // Handles a drop of the data; false (and nothing changes) while locked or
    // when it carries nothing for the list.
    bool drop(const QMimeData& data);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    Drop m_drop;
    bool m_isLocked = false;
};

} // namespace vorlane
