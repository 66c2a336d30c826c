#pragma once

#include "VideoScreenFigures.h"

#include <QMetaObject>
#include <QSize>
#include <QStringList>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

class QQuickWindow;

// The instruments of the video screen benchmark: each measures from outside
// the program under test, where an audience would see or hear it. Times are
// nanoseconds on the monotonic clock.
namespace vorlane::bench {

qint64 monotonicNs();

// Reads back what the X server holds of a window right after each of its
// swaps: the rows of the two bands of a screen test video and a patch of its
// grey half. The window shows the video unscaled at its top left.
//
// The reading is a GetImage of those few pixels on the connection that Qt
// and its OpenGL driver share: the X server handles one connection's requests
// in order, so the reply holds what the swap just put there, and it is what
// the screen shows (this X server composites nothing). Reading the front
// buffer with glReadPixels would instead ask the driver what it believes it
// drew, and cost a second context switch on the render thread.
class ScreenReader {
public:
    // Starts reading at the next swap; the window must be shown.
    ScreenReader(QQuickWindow& window, QSize picture);
    ~ScreenReader();
    ScreenReader(const ScreenReader&) = delete;
    ScreenReader& operator=(const ScreenReader&) = delete;

    // False without an X server, or with pixels other than 32 bits.
    bool isReading() const;
    // The readings since the last call.
    std::vector<ScreenReading> take();

private:
    struct State;
    std::shared_ptr<State> m_state;
    QMetaObject::Connection m_connection;
};

// A program run with its standard output read line by line, each line with
// the time it arrived. Its standard error goes nowhere.
class ChildLines {
public:
    explicit ChildLines(const QStringList& command);
    ~ChildLines(); // ends the program
    ChildLines(const ChildLines&) = delete;
    ChildLines& operator=(const ChildLines&) = delete;

    bool isRunning() const { return m_pid > 0; }
    // Ends the program and returns what it printed.
    std::vector<std::pair<qint64, std::string>> stop();

private:
    pid_t m_pid = -1;
    std::thread m_reader;
    std::mutex m_mutex;
    std::vector<std::pair<qint64, std::string>> m_lines;
};

// What reaches the default sink's monitor, recorded by parec (mono float at
// 48 kHz, 10 ms pieces) and timed as each piece arrives.
class MonitorRecording {
public:
    MonitorRecording();
    ~MonitorRecording();
    MonitorRecording(const MonitorRecording&) = delete;
    MonitorRecording& operator=(const MonitorRecording&) = delete;

    bool isRecording() const { return m_pid > 0; }
    MonitorRecord stop();

private:
    pid_t m_pid = -1;
    std::thread m_reader;
    std::mutex m_mutex;
    MonitorRecord m_record;
};

// One busy loop per core, each its own process, for as long as it lives.
class BusyLoad {
public:
    BusyLoad();
    ~BusyLoad();
    BusyLoad(const BusyLoad&) = delete;
    BusyLoad& operator=(const BusyLoad&) = delete;

private:
    std::vector<pid_t> m_pids;
};

// Stops the sound server (SIGSTOP) at once and continues it after `ms` on a
// thread of its own, whatever the main thread is blocked in.
class SoundServerStall {
public:
    SoundServerStall(pid_t server, int ms);
    ~SoundServerStall(); // waits until the server runs again
    SoundServerStall(const SoundServerStall&) = delete;
    SoundServerStall& operator=(const SoundServerStall&) = delete;

    qint64 stoppedNs() const { return m_stoppedNs; }
    bool isOver() const { return m_continuedNs.load() != 0; }
    qint64 continuedNs() const { return m_continuedNs.load(); } // 0 while stopped

private:
    pid_t m_server;
    qint64 m_stoppedNs = 0;
    std::atomic<qint64> m_continuedNs{0};
    std::thread m_waker;
};

// The sound server the script started, from VORLANE_PULSE_PID; none when not
// given or not running.
std::optional<pid_t> soundServerPid();
// Whether a sound server answers (pactl info).
bool answersSoundServer();

} // namespace vorlane::bench
