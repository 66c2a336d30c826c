#pragma once

#include "Playback/MediaTaskPool.h"
#include "Playback/Waveform.h"

#include <QPixmap>
#include <QRectF>
#include <QSize>
#include <QUrl>
#include <QWidget>

#include <optional>
#include <vector>

class QLabel;
class QProgressBar;

namespace vorlane {

class WaveformService;

// The waveform of a sound medium behind the trim track: one bar per peak on a
// black ground, standing on the middle line, from the medium's start at the
// left edge to its end at the right. While the waveform is being made a small
// progress bar shows; when the file gives none, "Wellenform nicht lesbar".
//
// The bars are drawn once into a picture of the view's size, made again only
// when the waveform or the size changes, so a redraw while the preview plays
// costs one copy of that picture.
class WaveformView final : public QWidget {
    Q_OBJECT
public:
    // The service (may be null: no waveform) must outlive the view. Asks for
    // the waveform at once; the request is withdrawn when the view goes.
    WaveformView(WaveformService* service, const QUrl& url, QWidget* parent = nullptr);
    ~WaveformView() override;

    const QUrl& url() const { return m_url; }
    const std::optional<Waveform>& waveform() const { return m_waveform; }
    bool isLoading() const { return m_isLoading; }
    QLabel* failureLabel() const { return m_failure; }
    QProgressBar* progress() const { return m_progress; }

    // The bars of `peaks` on a canvas of `size`: bar i at x = i × w / n, as wide
    // as that share but at least 1, as high as its peak (held to 0 … 1) times
    // the height but at least 1, centred on the middle line.
    static std::vector<QRectF> bars(const std::vector<float>& peaks, const QSizeF& size);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void present(std::optional<Waveform> waveform);
    void placeOverlay();

    QUrl m_url;
    std::optional<Waveform> m_waveform;
    bool m_isLoading = true;
    MediaTask m_task;
    QPixmap m_picture; // null: to be drawn
    QProgressBar* m_progress;
    QLabel* m_failure;
};

} // namespace vorlane
