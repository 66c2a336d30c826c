#pragma once

#include <QWidget>

#include <functional>

class QToolButton;

namespace vorlane {

class CueEngine;

// The play/pause and stop buttons in the cue list's header. Starting the list
// claims the engine for this window first and then gives GO; while the engine
// plays this list the same button pauses and resumes the whole engine. In
// trade-fair mode only the stop button is there.
class CueListTransport final : public QWidget {
    Q_OBJECT
public:
    struct State {
        bool isActive = false; // the engine plays this list: a cue runs or a start is pending
        bool isLocked = false;
        bool canStart = false; // the list has a cue
        friend bool operator==(const State&, const State&) = default;
    };

    // The engine must outlive the strip; claim makes this window its owner.
    CueListTransport(CueEngine& engine, std::function<void()> claim, QWidget* parent = nullptr);

    const State& state() const { return m_state; }
    void setState(const State& state);

    QToolButton* playPauseButton() const { return m_playPause; }
    QToolButton* stopButton() const { return m_stop; }

private:
    void display();

    CueEngine& m_engine;
    std::function<void()> m_claim;
    State m_state;
    QToolButton* m_playPause;
    QToolButton* m_stop;
};

} // namespace vorlane
