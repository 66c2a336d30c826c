/*
 * Takes measurements with the help of the X server and child processes, all stamped by
 * monotonicNs() so that they compare directly. Output of a child runs through a pipe to a reader
 * thread, which appends it under a mutex. Stopping kills the child first, as only the closed pipe
 * lets that thread end and be joined. Window pixels are fetched in the thread that swaps and
 * gathered in a shared state until take() empties it. Two further helpers disturb the system on
 * purpose: one keeps the cores busy, the other freezes the sound server for a set time.
 */
#include "VideoScreenProbes.h"

#include <QGuiApplication>
#include <QProcess>
#include <QQuickWindow>

#include <xcb/xcb.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <functional>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace vorlane::bench {

namespace {

// Starts a program with its standard output on a pipe; the read end, or -1.
pid_t spawnReading(const QStringList& command, int& readEnd)
{
    readEnd = -1;
    int ends[2];
    // Close-on-exec keeps both ends out of children started later. An inherited write end would
    // hold the pipe open after its own child died, and readPieces() would wait on.
    if (command.isEmpty() || pipe2(ends, O_CLOEXEC) != 0) {
        return -1;
    }
    std::vector<std::string> words;
    for (const QString& word : command) {
        words.push_back(word.toStdString());
    }
    // The pointers lead into the strings of `words`, so they are taken only once that vector has
    // stopped growing; a reallocation would move short strings.
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The duplicate on standard output does not carry close-on-exec, so it survives into the
    // program while the original end closes.
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int failure = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // While the parent held a write end of its own, read() would never report the end of the pipe.
    close(ends[1]);
    if (failure != 0) {
        close(ends[0]);
        return -1;
    }
    readEnd = ends[0];
    return pid;
}

// Reads a pipe until it closes, handing each piece over with the time it
// arrived, then closes it.
void readPieces(int readEnd, const std::function<void(const char*, size_t, qint64)>& take)
{
    char buffer[4096];
    for (;;) {
        const ssize_t count = read(readEnd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        // Zero means that the last write end has closed; an error other than an interruption ends
        // the reading as well.
        if (count <= 0) {
            break;
        }
        take(buffer, size_t(count), monotonicNs());
    }
    close(readEnd);
}

// SIGKILL cannot be caught, so the wait that reaps the child is short. Setting the pid to -1 makes
// a second call do nothing, as when a destructor follows stop(), and keeps a reused pid from being
// signalled.
void endChild(pid_t& pid)
{
    if (pid > 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }
}

} // namespace

qint64 monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// Shared by the reader and the slot on frameSwapped. Connection, window and picture are set before
// the slot is connected and then only read, so the mutex guards just the readings. Once `isBroken`
// is true it stays so.
struct ScreenReader::State {
    xcb_connection_t* connection = nullptr;
    xcb_window_t window = 0;
    QSize picture;
    std::mutex mutex;
    std::vector<ScreenReading> readings;
    std::atomic<bool> isBroken{false};

    // Called on the render thread right after a swap.
    void read()
    {
        if (isBroken.load()) {
            return;
        }
        const int width = picture.width();
        const int height = picture.height();
        // For a 640 × 360 picture the rows read are y = 45 and y = 135, and the patch spans x 288
        // to 351 and y 262 to 277.
        constexpr int patchWidth = 64;
        constexpr int patchHeight = 16;
        const auto image = [this](int x, int y, int w, int h) {
            return xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, qint16(x), qint16(y), quint16(w),
                quint16(h), ~0u);
        };
        // Both bands' centre rows and the patch in one round trip.
        const xcb_get_image_cookie_t requests[3] = {image(0, height / 8, width, 1),
            image(0, height * 3 / 8, width, 1),
            image(width / 2 - patchWidth / 2, height * 3 / 4 - patchHeight / 2, patchWidth, patchHeight)};
        // Four bytes a pixel: at a width of 640 that is 2560 bytes for each row, and 4096 for the
        // patch. A reply of another length means another pixel layout, which the luma code must
        // not be given.
        const int expected[3] = {width * 4, width * 4, patchWidth * patchHeight * 4};
        ScreenReading reading;
        bool isComplete = true;
        for (int n = 0; n < 3; ++n) {
            // All three replies are fetched even after one has failed, so none stays queued on the
            // connection shared with Qt.
            xcb_get_image_reply_t* reply = xcb_get_image_reply(connection, requests[n], nullptr);
            if (!reply || xcb_get_image_data_length(reply) != expected[n]) {
                isComplete = false;
            } else if (n < 2) {
                reading.bands[size_t(n)] = readBand(xcb_get_image_data(reply), width);
            } else {
                reading.patchLuma = meanLuma(xcb_get_image_data(reply), patchWidth * patchHeight);
            }
            free(reply);
        }
        // Taken once the replies are in, so the time includes the round trip after the swap.
        reading.ns = monotonicNs();
        if (!isComplete) {
            isBroken = true;
            return;
        }
        std::lock_guard lock(mutex);
        readings.push_back(reading);
    }
};

ScreenReader::ScreenReader(QQuickWindow& window, QSize picture) : m_state(std::make_shared<State>())
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    m_state->connection = x11 ? x11->connection() : nullptr;
    m_state->window = xcb_window_t(window.winId());
    m_state->picture = picture;
    // Room for about 68 s of swaps at 60 Hz, so that the render thread rarely has to reallocate.
    m_state->readings.reserve(4096);
    if (!m_state->connection) {
        m_state->isBroken = true;
        return;
    }
    // The render thread reads at once, before Qt draws the next frame; the
    // state outlives a call still running when the reader goes.
    m_connection = QObject::connect(
        &window, &QQuickWindow::frameSwapped, &window, [state = m_state] { state->read(); }, Qt::DirectConnection);
}

ScreenReader::~ScreenReader()
{
    QObject::disconnect(m_connection);
}

bool ScreenReader::isReading() const
{
    return !m_state->isBroken.load();
}

std::vector<ScreenReading> ScreenReader::take()
{
    std::lock_guard lock(m_state->mutex);
    std::vector<ScreenReading> taken;
    // The swap hands the readings over without copying them, and leaves an empty vector for the
    // render thread.
    taken.swap(m_state->readings);
    m_state->readings.reserve(4096);
    return taken;
}

ChildLines::ChildLines(const QStringList& command)
{
    int readEnd = -1;
    m_pid = spawnReading(command, readEnd);
    if (m_pid <= 0) {
        return;
    }
    m_reader = std::thread([this, readEnd] {
        // Holds the unfinished tail between pieces: "ab\ncd" yields "ab" now, while "cd" waits for
        // its newline. A line gets the time of the piece that completed it, so lines ending in one
        // piece share a time. Text after the last newline is not kept.
        std::string pending;
        readPieces(readEnd, [this, &pending](const char* piece, size_t size, qint64 now) {
            pending.append(piece, size);
            size_t end = 0;
            std::lock_guard lock(m_mutex);
            while ((end = pending.find('\n')) != std::string::npos) {
                m_lines.emplace_back(now, pending.substr(0, end));
                pending.erase(0, end + 1);
            }
        });
    });
}

ChildLines::~ChildLines()
{
    stop();
}

// Joining before the kill would wait for as long as the program chose to run. The lines are copied
// out, so a later call returns them again.
std::vector<std::pair<qint64, std::string>> ChildLines::stop()
{
    endChild(m_pid);
    if (m_reader.joinable()) {
        m_reader.join();
    }
    std::lock_guard lock(m_mutex);
    return m_lines;
}

MonitorRecording::MonitorRecording()
{
    int readEnd = -1;
    m_pid = spawnReading({QStringLiteral("parec"), QStringLiteral("--device=@DEFAULT_MONITOR@"),
                             QStringLiteral("--format=float32le"), QStringLiteral("--rate=48000"),
                             QStringLiteral("--channels=1"), QStringLiteral("--raw"),
                             QStringLiteral("--latency-msec=10")},
        readEnd);
    if (m_pid <= 0) {
        return;
    }
    m_record.rate = 48000;
    m_record.samples.reserve(size_t(m_record.rate) * 60);
    // parec's pieces are as long as its latency: each is timed as it arrives.
    m_reader = std::thread([this, readEnd] {
        // A piece may end inside a float. With 2 bytes left over, a read of 4096 makes 4098: 1024
        // samples are stored and 2 bytes wait for the next piece.
        std::vector<char> pending;
        readPieces(readEnd, [this, &pending](const char* piece, size_t size, qint64 now) {
            pending.insert(pending.end(), piece, piece + size);
            const size_t whole = pending.size() / sizeof(float);
            if (whole == 0) {
                return;
            }
            std::lock_guard lock(m_mutex);
            const size_t before = m_record.samples.size();
            m_record.samples.resize(before + whole);
            std::memcpy(m_record.samples.data() + before, pending.data(), whole * sizeof(float));
            pending.erase(pending.begin(), pending.begin() + qsizetype(whole * sizeof(float)));
            // Stores the sample count up to and including this piece, so pieces of 480 samples are
            // marked 480, 960, 1440 and so on.
            m_record.pieces.push_back(MonitorRecord::Piece{qint64(m_record.samples.size()), now});
        });
    });
}

MonitorRecording::~MonitorRecording()
{
    stop();
}

MonitorRecord MonitorRecording::stop()
{
    endChild(m_pid);
    if (m_reader.joinable()) {
        m_reader.join();
    }
    std::lock_guard lock(m_mutex);
    return m_record;
}

BusyLoad::BusyLoad()
{
    // hardware_concurrency() may return 0 when the number is unknown; one loop runs even then.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    for (unsigned n = 0; n < cores; ++n) {
        int readEnd = -1;
        const pid_t pid = spawnReading(
            {QStringLiteral("/bin/sh"), QStringLiteral("-c"), QStringLiteral("while :; do :; done")}, readEnd);
        // The loops print nothing, so their pipes are not needed.
        if (readEnd >= 0) {
            close(readEnd);
        }
        if (pid > 0) {
            m_pids.push_back(pid);
        }
    }
}

BusyLoad::~BusyLoad()
{
    for (pid_t& pid : m_pids) {
        endChild(pid);
    }
}

SoundServerStall::SoundServerStall(pid_t server, int ms) : m_server(server)
{
    // Taken before SIGSTOP, while the end is taken after SIGCONT, so the two times enclose the
    // whole stall.
    m_stoppedNs = monotonicNs();
    kill(m_server, SIGSTOP);
    m_waker = std::thread([this, ms] {
        // 1250 ms becomes 1 s and 250,000,000 ns. An interrupted nanosleep() writes the rest into
        // `wait`, so the loop goes on with what is left instead of starting over.
        timespec wait{ms / 1000, long(ms % 1000) * 1'000'000};
        while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
        }
        kill(m_server, SIGCONT);
        m_continuedNs = monotonicNs();
    });
}

// The thread uses this object's members, so destruction blocks for whatever remains of the stall.
SoundServerStall::~SoundServerStall()
{
    if (m_waker.joinable()) {
        m_waker.join();
    }
}

std::optional<pid_t> soundServerPid()
{
    bool isNumber = false;
    const int pid = qEnvironmentVariableIntValue("VORLANE_PULSE_PID", &isNumber);
    // Signal 0 delivers nothing; it only checks that the process exists and may be signalled.
    if (!isNumber || pid <= 0 || kill(pid_t(pid), 0) != 0) {
        return std::nullopt;
    }
    return pid_t(pid);
}

bool answersSoundServer()
{
    QProcess info;
    info.start(QStringLiteral("pactl"), {QStringLiteral("info")});
    // The wait also fails when pactl cannot be started, or takes longer than 5 s.
    return info.waitForFinished(5000) && info.exitStatus() == QProcess::NormalExit && info.exitCode() == 0;
}

} // namespace vorlane::bench
