/*
 * Draws one medium as a thumbnail with its name and kind, and makes the thumbnail the handle for
 * dragging it. Content arrives through setMedium() and setLive(), which the constructor also uses
 * and which can be called again on an existing row. Mouse events on the thumbnail are caught by an
 * event filter that reports the press and starts the drag once the pointer has moved far enough.
 */
#include "Features/Library/MediaRow.h"

#include "Features/CueList/CueListDropData.h"
#include "Foundation/Tr.h"
#include "UI/MediaThumbnail.h"
#include "UI/MediumKindSymbol.h"
#include "UI/SystemSymbol.h"
#include "UI/Theme.h"

#include <QApplication>
#include <QDrag>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace vorlane {

MediaRow::MediaRow(ThumbnailService& thumbnails, const Medium& medium, const std::optional<QUrl>& url, bool isLive,
    QWidget* parent)
    : QWidget(parent), m_medium(medium), m_thumbnail(new MediaThumbnail(thumbnails, this)), m_name(new QLabel(this)),
      m_kindIcon(new QLabel(this)), m_kindText(new QLabel(this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, verticalMargin, 4, verticalMargin);
    row->setSpacing(12);
    m_thumbnail->setFixedSize(thumbnailWidth, m_thumbnail->heightForWidth(thumbnailWidth));
    m_thumbnail->setToolTip(vtr("In die Cue-Liste ziehen, um einen Cue anzulegen"));
    m_thumbnail->setCursor(Qt::OpenHandCursor);
    m_thumbnail->installEventFilter(this);
    row->addWidget(m_thumbnail, 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->setContentsMargins(0, 0, 0, 0);
    // Keeps a name containing markup from being rendered as rich text.
    m_name->setTextFormat(Qt::PlainText);
    m_name->setMinimumWidth(0);
    // A long name must not widen the row: the layout alone sets the label's width, and showName()
    // shortens the text to fit it.
    m_name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(m_name);
    auto* kind = new QHBoxLayout;
    kind->setSpacing(4);
    kind->setContentsMargins(0, 0, 0, 0);
    const QFont caption = Theme::font(Theme::TextStyle::Caption);
    m_kindText->setFont(caption);
    QPalette secondary = m_kindText->palette();
    secondary.setColor(QPalette::WindowText, Theme::textSecondary());
    m_kindText->setPalette(secondary);
    kind->addWidget(m_kindIcon);
    kind->addWidget(m_kindText);
    kind->addStretch(1);
    texts->addLayout(kind);
    row->addLayout(texts, 1);

    setMedium(medium, url);
    setLive(isLive);
}

void MediaRow::setMedium(const Medium& medium, const std::optional<QUrl>& url)
{
    // Every edit of the project comes here for every row; most change nothing.
    if (m_isShown && medium == m_medium && m_thumbnail->url() == url) {
        return;
    }
    // The constructor has already stored the medium, so comparing alone could make its first call
    // return with the labels still blank. This flag prevents that.
    m_isShown = true;
    m_medium = medium;
    // A change of name alone leaves the picture as it is.
    if (m_thumbnail->url() != url) {
        m_thumbnail->setUrl(url);
    }
    const int iconSize = QFontMetrics(m_kindText->font()).height();
    m_kindIcon->setPixmap(systemSymbol(mediumKindSymbol(medium.kind)).pixmap(iconSize, iconSize));
    m_kindText->setText(kindTitle(medium.kind));
    m_name->setToolTip(medium.displayName);
    showName();
}

void MediaRow::setLive(bool isLive)
{
    m_thumbnail->setLive(isLive);
}

QString MediaRow::kindTitle(Medium::Kind kind)
{
    switch (kind) {
    case Medium::Kind::image:
        return vtr("Bild");
    case Medium::Kind::video:
        return vtr("Video");
    case Medium::Kind::audio:
        return vtr("Audio");
    case Medium::Kind::web:
        return vtr("Webseite");
    }
    return {};
}

// Static, because the list needs the height before any row exists. A thumbnail width of 64 would
// give 64 * 9 / 16 = 36; text lines of 17 and 14 with the gap of 4 give 35, so 36 would win and
// both margins are added. The 4 must match the spacing of the text column in the constructor.
int MediaRow::rowHeight()
{
    // The thumbnail's 16:9 box, never less than the two lines of text.
    const int thumbnail = thumbnailWidth * 9 / 16;
    const int texts = QFontMetrics(QApplication::font()).height() + 4
        + QFontMetrics(Theme::font(Theme::TextStyle::Caption)).height();
    return std::max(thumbnail, texts) + 2 * verticalMargin;
}

void MediaRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The label has its real width only after layout, so the name is shortened anew on each
    // resize.
    showName();
}

void MediaRow::showName()
{
    // Long names keep their start and their extension.
    const int width = std::max(0, m_name->width());
    // Always starts from the full name, so a wider row brings the cut letters back.
    m_name->setText(m_name->fontMetrics().elidedText(m_medium.displayName, Qt::ElideMiddle, width));
}

bool MediaRow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_thumbnail) {
        return QWidget::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton) {
            // Other buttons pass through, for instance to a context menu.
            return false;
        }
        m_pressPosition = mouse->position().toPoint();
        Q_EMIT thumbnailPressed(m_medium.id);
        // The press ends here and does not reach the list; whoever listens to thumbnailPressed has
        // to do the selecting.
        return true;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Horizontal and vertical movement are added: with a start distance of 10, 6 across and 5
        // down make 11 and begin the drag.
        if (m_pressPosition && (mouse->buttons() & Qt::LeftButton)
            && (mouse->position().toPoint() - *m_pressPosition).manhattanLength() >= QApplication::startDragDistance()) {
            // Cleared first because the drag runs its own event loop and can swallow the release;
            // a leftover position would let a later move start a second drag.
            m_pressPosition.reset();
            startDrag();
        }
        return true;
    }
    case QEvent::MouseButtonRelease:
        m_pressPosition.reset();
        return true;
    default:
        return false;
    }
}

// The caller takes ownership; in startDrag() it passes on to the drag object.
QMimeData* MediaRow::dragData() const
{
    return mediumReferenceMimeData(m_medium.id);
}

void MediaRow::startDrag()
{
    auto* drag = new QDrag(m_thumbnail);
    drag->setMimeData(dragData());
    const QPixmap picture = m_thumbnail->grab();
    drag->setPixmap(picture);
    drag->setHotSpot(QPoint(picture.width() / 2, picture.height() / 2));
    // Blocks until the drop or its cancellation. Only copying is offered, so a target cannot ask
    // for the medium to be moved out of the library.
    drag->exec(Qt::CopyAction, Qt::CopyAction);
}

} // namespace vorlane
