#pragma once

#include <QUuid>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QToolButton;

namespace vorlane {
class BlackAllButton;
class CueEngine;
class CueTimetable;
class RemoteServer;
class RemoteStatusBadge;
class SettingsHub;

// Names a cue for the operator: number and „name“; the empty text for an id
// the window's project does not know.
using CueNames = std::function<QString(const QUuid& cueID)>;

// The strip below the editing area of a control window: GO, what comes next
// and what went wrong or comes by the clock, and the buttons that end a loop,
// pause, stop and black. Above it, until the operator confirms it once on this
// machine, a notice about the single keys.
//
// Only GO claims the engine for the window; every other button acts on the
// show the engine holds. Everything shown follows the engine, the timetable
// and the settings; the bar keeps no state of its own.
class TransportBar final : public QWidget {
    Q_OBJECT
public:
    struct Context {
        CueEngine& engine;
        SettingsHub& settings;
        CueTimetable* timetable; // may be null: no schedule lines
        CueNames cueNames;
        std::function<void()> claim; // makes the window the engine's owner
        RemoteServer* remoteServer = nullptr; // may be null: no remote badge
        std::function<void()> openRemoteWindow;
    };

    // Everything in the context must outlive the bar.
    explicit TransportBar(Context context, QWidget* parent = nullptr);

    // Shows the engine, the timetable and the settings as they are now (after
    // the project renamed a cue, say).
    void refresh();

    QWidget* keyNotice() const { return m_keyNotice; }
    QLabel* keyNoticeText() const { return m_keyNoticeText; }
    QPushButton* acknowledgeButton() const { return m_acknowledge; }
    QPushButton* goButton() const { return m_go; }
    QLabel* nextCueLabel() const { return m_nextCue; }
    QLabel* missingLabel() const { return m_missingText; }
    QLabel* scheduleLabel() const { return m_scheduleText; }
    QLabel* skippedLabel() const { return m_skippedText; }
    QLabel* inactiveTargetLabel() const { return m_inactiveText; }
    QToolButton* loopButton() const { return m_loop; }
    QToolButton* pauseButton() const { return m_pause; }
    QToolButton* stopButton() const { return m_stop; }
    BlackAllButton* blackButton() const { return m_black; }
    RemoteStatusBadge* remoteBadge() const { return m_remoteBadge; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void readSettings();
    QWidget* makeNotice();
    QWidget* makeNextCueBlock();

    Context m_context;
    Qt::KeyboardModifiers m_loopClickModifiers;
    // The settings as last announced: the bar follows every change of the
    // engine, which must not read the settings file each time.
    bool m_isTradeShowMode = false;
    bool m_isScheduleActive = false;
    bool m_didAcknowledgeKeyChange = false;
    QWidget* m_keyNotice;
    QLabel* m_keyNoticeText;
    QPushButton* m_acknowledge;
    QPushButton* m_go;
    QLabel* m_nextCue;
    QWidget* m_missing;
    QLabel* m_missingText;
    QWidget* m_schedule;
    QLabel* m_scheduleText;
    QWidget* m_skipped;
    QLabel* m_skippedText;
    QWidget* m_inactive;
    QLabel* m_inactiveText;
    QToolButton* m_loop;
    QToolButton* m_pause;
    QToolButton* m_stop;
    BlackAllButton* m_black;
    RemoteStatusBadge* m_remoteBadge = nullptr;
};

} // namespace vorlane
