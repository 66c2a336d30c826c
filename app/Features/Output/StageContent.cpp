/*
 * Keeps the state of single pieces of stage content and the list model that offers them to views
 * under the role "content". A piece prepared by ahead() waits until become() makes it current;
 * leave() ends that, and StageContents::remove() takes it out of the list. Durations change before
 * the current flag, so a handler of isCurrentChanged already reads the new fade time.
 */
#include "Features/Output/StageContent.h"

#include "Rendering/FrameContent.h"

#include <algorithm>

namespace vorlane {

StageContent::StageContent(Kind kind, QString contentID, FrameContent* frame, double fadeSeconds, QObject* parent)
    : QObject(parent), m_kind(kind), m_contentID(std::move(contentID)), m_frame(frame), m_fadeSeconds(fadeSeconds)
{
    if (m_frame) {
        // As a child, the frame is deleted together with this content.
        m_frame->setParent(this);
    }
}

StageContent* StageContent::ahead(FrameContent* frame, QObject* parent)
{
    // The id and the fade are still unknown here; become() supplies both.
    auto* content = new StageContent(Kind::Cue, QString(), frame, 0.0, parent);
    content->m_isCurrent = false;
    content->m_isAhead = true;
    return content;
}

void StageContent::become(const QString& contentID, double fadeSeconds)
{
    if (contentID != m_contentID) {
        m_contentID = contentID;
        Q_EMIT contentIDChanged();
    }
    if (fadeSeconds != m_fadeSeconds) {
        m_fadeSeconds = fadeSeconds;
        Q_EMIT fadeSecondsChanged();
    }
    m_isAhead = false;
    if (!m_isCurrent) {
        m_isCurrent = true;
        // Cleared before the signal, so a content that returns after leave() is not still marked
        // as staying beneath.
        m_staysBeneath = false;
        Q_EMIT isCurrentChanged();
    }
}

void StageContent::setFadeHeadStart(double seconds)
{
    if (seconds != m_fadeHeadStart) {
        m_fadeHeadStart = seconds;
        // The head start shares this signal with the fade duration, so a handler cannot tell from
        // it which of the two changed.
        Q_EMIT fadeSecondsChanged();
    }
}

void StageContent::leave(double fadeSeconds, bool isCovered)
{
    // The duration first, so that the fade-out runs over it.
    if (fadeSeconds != m_fadeSeconds) {
        m_fadeSeconds = fadeSeconds;
        Q_EMIT fadeSecondsChanged();
    }
    // A repeated leave() can still change the duration, but isCovered counts only in the call that
    // ends the current state.
    if (m_isCurrent) {
        m_isCurrent = false;
        m_staysBeneath = isCovered;
        Q_EMIT isCurrentChanged();
    }
}

void StageContent::setShownFully(bool isShownFully)
{
    // The fading state is compared before and after because it depends on the fields set here; a
    // call that does not flip it emits nothing.
    const bool wasFadingIn = isFadingIn();
    m_hasView = true;
    m_isShownFully = isShownFully;
    if (isFadingIn() != wasFadingIn) {
        Q_EMIT isFadingInChanged();
    }
}

StageContents::StageContents(QObject* parent) : QAbstractListModel(parent) {}

StageContent* StageContents::current() const
{
    // Goes from the newest item backwards and skips those prepared ahead: for A, B and a prepared
    // C the result is B. It does not ask isCurrent(), so the last item is returned even after it
    // has left.
    for (auto item = m_items.rbegin(); item != m_items.rend(); ++item) {
        if (!(*item)->isAhead()) {
            return *item;
        }
    }
    return nullptr;
}

int StageContents::rowCount(const QModelIndex& parent) const
{
    // The list is flat, so a valid parent, being a row itself, has no children.
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant StageContents::data(const QModelIndex& index, int role) const
{
    if (role != Qt::UserRole || !index.isValid() || index.row() >= int(m_items.size())) {
        return QVariant();
    }
    return QVariant::fromValue(static_cast<QObject*>(m_items[size_t(index.row())]));
}

QHash<int, QByteArray> StageContents::roleNames() const
{
    return {{Qt::UserRole, "content"}};
}

void StageContents::append(StageContent* content)
{
    content->setParent(this);
    const int row = int(m_items.size());
    beginInsertRows(QModelIndex(), row, row);
    m_items.push_back(content);
    endInsertRows();
}

bool StageContents::remove(StageContent* content)
{
    const auto found = std::find(m_items.begin(), m_items.end(), content);
    if (found == m_items.end()) {
        return false;
    }
    const int row = int(found - m_items.begin());
    beginRemoveRows(QModelIndex(), row, row);
    m_items.erase(found);
    endRemoveRows();
    // Deletion waits for the event loop, as the caller or a view's delegate may still be using the
    // content when its row disappears.
    content->deleteLater();
    return true;
}

} // namespace vorlane
