#pragma once

#include "Playback/StepScheduler.h"

#include <QImage>
#include <QUrl>
#include <QWidget>

#include <optional>

class QTimer;

namespace vorlane {

class ThumbnailService;

// The thumbnail of one medium in a 16:9 box with rounded corners on black: the
// picture fitted into the box, a spinner while it loads, the warning symbol in
// Critical when no picture can be made, and a 2-pixel frame in Live while the
// medium is on an output. Loads while shown; a result for a file it no longer
// shows is dropped.
class MediaThumbnail final : public QWidget {
    Q_OBJECT
public:
    enum class State { loading, picture, failed };

    // The service must outlive the view.
    explicit MediaThumbnail(ThumbnailService& service, QWidget* parent = nullptr);
    ~MediaThumbnail() override;

    const std::optional<QUrl>& url() const { return m_url; }
    // None: the caller has no file to show, which shows the failure at once.
    void setUrl(const std::optional<QUrl>& url);
    bool isLive() const { return m_isLive; }
    void setLive(bool isLive);

    State state() const { return m_state; }
    const QImage& image() const { return m_image; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

Q_SIGNALS:
    void stateChanged(MediaThumbnail::State state);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void load();
    void setState(State state, QImage image);
    void updateSpinner();
    QRectF boxRect() const;

    ThumbnailService& m_service;
    std::optional<QUrl> m_url;
    bool m_isLive = false;
    State m_state = State::failed;
    QImage m_image;
    // Each new file starts a new generation; a result of an older one is
    // dropped even if its cancellation came too late.
    quint64 m_generation = 0;
    bool m_isRequested = false;
    Cancellation m_request;
    QTimer* m_spinner;
    int m_spinnerStep = 0;
};

} // namespace vorlane
