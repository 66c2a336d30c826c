#pragma once

#include "Model/Medium.h"

#include <QPoint>
#include <QUrl>
#include <QWidget>

#include <optional>

class QLabel;
class QMimeData;

namespace vorlane {

class MediaThumbnail;
class ThumbnailService;

// One medium in the library: its thumbnail, its name and its kind. The
// thumbnail is the handle that drags the medium to the cue list or the
// timeline; everywhere else the row leaves the mouse to the list, which
// selects, opens the menu and reorders.
class MediaRow final : public QWidget {
    Q_OBJECT
public:
    static constexpr int thumbnailWidth = 64;
    static constexpr int verticalMargin = 4;

    MediaRow(ThumbnailService& thumbnails, const Medium& medium, const std::optional<QUrl>& url, bool isLive,
        QWidget* parent = nullptr);

    const Medium& medium() const { return m_medium; }
    void setMedium(const Medium& medium, const std::optional<QUrl>& url);
    void setLive(bool isLive);

    MediaThumbnail* thumbnail() const { return m_thumbnail; }
    QLabel* nameLabel() const { return m_name; }
    QLabel* kindLabel() const { return m_kindText; }
    // What dragging the thumbnail carries: the medium's reference, nothing else.
    QMimeData* dragData() const;

    // The kind's title and symbol as the row shows them.
    static QString kindTitle(Medium::Kind kind);
    // The height of every row.
    static int rowHeight();

Q_SIGNALS:
    // The operator pressed the thumbnail, which the list does not see.
    void thumbnailPressed(const QUuid& mediumID);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showName();
    void startDrag();

    Medium m_medium;
    MediaThumbnail* m_thumbnail;
    QLabel* m_name;
    QLabel* m_kindIcon;
    QLabel* m_kindText;
    std::optional<QPoint> m_pressPosition;
    bool m_isShown = false; // setMedium has filled the row once
};

} // namespace vorlane
