#pragma once

#include "Features/Inspector/InspectorContext.h"
#include "Features/Trim/TrimPreview.h"
#include "Playback/MediaLengths.h"

#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QToolButton;

namespace vorlane {

class AudioMixer;
class DurationField;
class ThumbnailService;
class TrimTrack;
class WaveformService;

// What the trim tab plays and draws with; each may be null (no preview, no
// waveform, no filmstrip). They must outlive every tab.
struct TrimServices {
    AudioMixer* mixer = nullptr;
    WaveformService* waveforms = nullptr;
    ThumbnailService* thumbnails = nullptr;
};

// The primary cue's medium as the trim tab needs it.
struct TrimMedium {
    std::optional<QUrl> url;                 // none: no medium, or no file for it
    std::optional<double> length;            // none while not known
    std::optional<MediaLengthState> failure; // why the length will never come
    bool isVideo = false;                    // a filmstrip behind the track, else the waveform

    friend bool operator==(const TrimMedium&, const TrimMedium&) = default;
};

// The cue's medium file, its length as far as the lengths know it (asking
// starts the measuring), and whether it is missing or has no readable length.
TrimMedium trimMedium(
    const ProjectDocument& document, const Cue& cue, const std::optional<QString>& package, MediaLengths* lengths);

// The trim tab of the inspector: cuts a video or sound cue down to a part of
// its medium over its waveform or filmstrip, shapes its fades, and plays the
// trimmed range to listen. Every change goes out as one edit through the
// context: in and out point reach the primary cue, fades and the reset every
// selected cue. The tab keeps no copy of the cue.
//
// One tab belongs to one primary cue: the inspector makes a new one (with a
// new preview and the play head at 0) when another cue becomes primary. The
// preview stops when the tab is hidden or goes. While it plays, the play head
// follows it on every frame; otherwise nothing redraws by itself.
class InspectorTrimTab final : public QWidget {
    Q_OBJECT
public:
    static constexpr int frameIntervalMs = 16;

    explicit InspectorTrimTab(const TrimServices& services, QWidget* parent = nullptr);
    ~InspectorTrimTab() override;

    void setState(const InspectorContext& context, const TrimMedium& medium, bool isWide);

    // While the medium or its length is missing: the line of text shown instead.
    bool showsEditor() const { return m_editor != nullptr; }
    QLabel* message() const { return m_message; }
    TrimTrack* track() const { return m_track; }
    QLabel* originalValue() const { return m_original; }
    QLabel* headValue() const { return m_headValue; }
    DurationField* inField() const { return m_inField; }
    DurationField* outField() const { return m_outField; }
    QToolButton* inSetButton() const { return m_inSet; }
    QToolButton* outSetButton() const { return m_outSet; }
    QLabel* durationValue() const { return m_duration; }
    QPushButton* previewButton() const { return m_previewButton; }
    QPushButton* resetButton() const { return m_resetButton; }
    QLabel* caption() const { return m_caption; }
    TrimPreview& preview() { return m_preview; }
    bool isAnimating() const { return m_frames.isActive(); }

    // The play head as scrubbed.
    double head() const { return m_head; }
    // The preview's place while it plays, else the scrubbed head.
    double shownPosition() const;

    // "Fade ein 0:01.00 · aus 0:02.00 – Dreiecke ziehen", with the note on what
    // reaches which cue when several are selected.
    static QString caption(const AudioLevel::Fades& fades, int count);

protected:
    void hideEvent(QHideEvent* event) override;

private:
    struct Derived {
        double length = 0.0;
        CueTrim trim;
        double duration = 0.0;
        AudioLevel::Fades fades;
    };

    Derived derive() const;
    void buildEditor();
    void dropEditor();
    void showValues();
    void showHead();
    void togglePreview();
    void sendEdit(const CueEdit& edit) const;

    TrimServices m_services;
    TrimPreview m_preview;
    QTimer m_frames;
    InspectorContext m_context;
    TrimMedium m_medium;
    bool m_isWide = false;
    double m_head = 0.0;

    QLabel* m_message;
    QWidget* m_editor = nullptr;
    // The editor's parts, owned by it.
    TrimTrack* m_track = nullptr;
    QLabel* m_original = nullptr;
    QLabel* m_headValue = nullptr;
    DurationField* m_inField = nullptr;
    DurationField* m_outField = nullptr;
    QToolButton* m_inSet = nullptr;
    QToolButton* m_outSet = nullptr;
    QLabel* m_duration = nullptr;
    QPushButton* m_previewButton = nullptr;
    QPushButton* m_resetButton = nullptr;
    QLabel* m_caption = nullptr;
};

} // namespace vorlane
