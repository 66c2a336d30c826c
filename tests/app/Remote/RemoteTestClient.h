#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace vorlane::test {

// Lets the event loop run (the server under test lives on it) until `done`
// holds or `timeoutMs` pass; whether it held.
template <class Condition>
bool spinUntil(Condition done, int timeoutMs = 20'000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// The longest time the event loop went without running a 10 ms timer while
// this object lived: a stalled main thread shows here.
class LoopWatch {
public:
    LoopWatch()
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
            m_longestGapMs = std::max(m_longestGapMs, m_sinceLast.restart());
        });
        m_sinceLast.start();
        m_timer.start();
    }
    qint64 longestGapMs() const { return m_longestGapMs; }

private:
    QTimer m_timer;
    QElapsedTimer m_sinceLast;
    qint64 m_longestGapMs = 0;
};

// An independent client in its own process (python3 with the helper script
// beside this file, curl, wrk), run while the test's event loop keeps serving.
class TestClient {
public:
    // Debian's interpreter: the helper needs its websockets package.
    static QString python() { return QStringLiteral("/usr/bin/python3"); }
    static QString script() { return QStringLiteral(VORLANE_SOURCE_DIR "/tests/app/Remote/remote_test_client.py"); }

    static std::unique_ptr<TestClient> helper(const QStringList& arguments, const QByteArray& input = {},
        bool closesInput = true)
    {
        return start(python(), QStringList{script()} + arguments, input, closesInput);
    }

    static std::unique_ptr<TestClient> start(const QString& program, const QStringList& arguments,
        const QByteArray& input = {}, bool closesInput = true)
    {
        auto client = std::make_unique<TestClient>();
        QProcess& process = client->m_process;
        QObject::connect(&process, &QProcess::readyReadStandardOutput, &process,
            [client = client.get()] { client->m_output += client->m_process.readAllStandardOutput(); });
        QObject::connect(&process, &QProcess::readyReadStandardError, &process,
            [client = client.get()] { client->m_errors += client->m_process.readAllStandardError(); });
        process.start(program, arguments);
        process.waitForStarted(10'000);
        if (!input.isEmpty()) {
            process.write(input);
        }
        if (closesInput) {
            process.closeWriteChannel();
        }
        return client;
    }

    ~TestClient()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5'000);
        }
    }

    // Runs the event loop until the process ends; false when it did not in time.
    bool finish(int timeoutMs = 20'000)
    {
        const bool ended = spinUntil([this] { return m_process.state() == QProcess::NotRunning; }, timeoutMs);
        m_output += m_process.readAllStandardOutput();
        m_errors += m_process.readAllStandardError();
        return ended;
    }

    // Runs the event loop until the output holds a line starting with `prefix`.
    bool waitForLine(const QByteArray& prefix, int timeoutMs = 20'000)
    {
        return spinUntil([&] { return lineCount(prefix) > 0; }, timeoutMs);
    }
    bool waitForLines(const QByteArray& prefix, int count, int timeoutMs = 20'000)
    {
        return spinUntil([&] { return lineCount(prefix) >= count; }, timeoutMs);
    }

    // Waits for the line with the event loop held up, so that whatever the
    // client does meanwhile finds the server busy.
    bool waitForLineWithoutServing(const QByteArray& prefix, int timeoutMs = 20'000)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (lineCount(prefix) == 0 && !deadline.hasExpired()) {
            m_process.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
            m_output += m_process.readAllStandardOutput();
        }
        return lineCount(prefix) > 0;
    }

    int lineCount(const QByteArray& prefix) const
    {
        int count = 0;
        for (const QByteArray& line : m_output.split('\n')) {
            count += line.startsWith(prefix) ? 1 : 0;
        }
        return count;
    }
    // The lines that start with the prefix, without it and its blank.
    QList<QByteArray> lines(const QByteArray& prefix) const
    {
        QList<QByteArray> result;
        for (const QByteArray& line : m_output.split('\n')) {
            if (line.startsWith(prefix + ' ')) {
                result.append(line.mid(prefix.size() + 1));
            }
        }
        return result;
    }

    void write(const QByteArray& input) { m_process.write(input); }
    void closeInput() { m_process.closeWriteChannel(); }
    const QByteArray& output() const { return m_output; }
    QByteArray errors() const { return m_errors.trimmed(); }
    int exitCode() const { return m_process.exitCode(); }

private:
    QProcess m_process;
    QByteArray m_output;
    QByteArray m_errors;
};

} // namespace vorlane::test
