/*
 * Lets archive tests inspect and alter the raw bytes of ZIP files, catch the error a call throws
 * and run outside tools. zipLayout finds the offsets of the records through le, and a test can
 * hand them to setLE to change a field in place. thrownError and runTool report trouble to
 * GoogleTest but still return, so a caller has to expect nullopt or an exit code of -1.
 */
#pragma once

#include "Archive/ArchiveError.h"
#include "Foundation/Calendar.h"
#include "Foundation/FileError.h"
#include "support/FileTree.h"

#include <QByteArray>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QStringList>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

namespace vorlane::test {

// Little-endian numbers inside a file's bytes.
inline quint64 le(const QByteArray& bytes, qsizetype offset, int width)
{
    quint64 value = 0;
    // Starts at the last byte, the most significant one: 50 4B 01 02 becomes 0x02014B50. The
    // quint8 cast keeps bytes from 0x80 up from being sign-extended over the higher bits.
    for (int i = width - 1; i >= 0; --i) {
        value = value << 8 | quint8(bytes.at(offset + i));
    }
    return value;
}

// Overwrites bytes that must already exist. Bits beyond the width are dropped: 0x12345 with width
// 2 is written as 45 23.
inline void setLE(QByteArray& bytes, qsizetype offset, int width, quint64 value)
{
    for (int i = 0; i < width; ++i) {
        bytes[offset + i] = char((value >> (8 * i)) & 0xFF);
    }
}

// Bytes that no compression could shrink, the same for the same seed.
inline QByteArray randomBytes(qsizetype count, quint32 seed)
{
    QRandomGenerator random(seed);
    QByteArray bytes(count, Qt::Uninitialized);
    for (char& byte : bytes) {
        byte = char(random.generate());
    }
    return bytes;
}

// Where the records of a ZIP file without archive comment begin.
struct ZipLayout {
    qsizetype endRecord = 0;
    qsizetype directory = 0;
    std::vector<qsizetype> centralHeaders;
    std::vector<qsizetype> localHeaders;
};

inline ZipLayout zipLayout(const QByteArray& bytes)
{
    ZipLayout layout;
    // The end record is 22 bytes long when the comment is empty, so its start can be counted back
    // from the end of the file. The bytes must hold at least that much.
    layout.endRecord = bytes.size() - 22;
    layout.directory = qsizetype(le(bytes, layout.endRecord + 16, 4));
    // 46 bytes is the fixed part of a central header; checking for it first keeps the reads in
    // range. The walk ends at the first record with another signature, normally the end record.
    for (qsizetype at = layout.directory; at + 46 <= bytes.size() && le(bytes, at, 4) == 0x02014B50;) {
        layout.centralHeaders.push_back(at);
        layout.localHeaders.push_back(qsizetype(le(bytes, at + 42, 4)));
        // Name, extra field and comment follow the fixed part, so a 9-byte name with neither of
        // the others moves on by 55.
        at += 46 + qsizetype(le(bytes, at + 28, 2) + le(bytes, at + 30, 2) + le(bytes, at + 32, 2));
    }
    return layout;
}

// The error of type E that the call throws; fails the test when it throws
// nothing or something else.
template <class E>
std::optional<E> thrownError(const std::function<void()>& call)
{
    try {
        call();
    } catch (const E& error) {
        return error;
    } catch (const std::exception& other) {
        ADD_FAILURE() << "unexpected error: " << other.what();
        return std::nullopt;
    }
    ADD_FAILURE() << "no error";
    return std::nullopt;
}

inline std::optional<ArchiveError> archiveError(const std::function<void()>& call)
{
    return thrownError<ArchiveError>(call);
}

inline std::optional<FileError> fileError(const std::function<void()>& call)
{
    return thrownError<FileError>(call);
}

inline Calendar utcCalendar()
{
    return Calendar(QTimeZone::utc(), QLocale::c());
}

struct ToolRun {
    int exitCode = -1;
    QByteArray output;
    QByteArray errors;
};

// Runs a command-line tool that scripts/setup installs (unzip, zip, python3).
inline ToolRun runTool(const QString& program, const QStringList& arguments, const QString& workingDirectory = {})
{
    ToolRun run;
    const QString executable = QStandardPaths::findExecutable(program);
    if (executable.isEmpty()) {
        ADD_FAILURE() << program.toStdString() << " is missing: run scripts/setup";
        return run;
    }
    QProcess process;
    process.setWorkingDirectory(workingDirectory);
    process.start(executable, arguments);
    // Gives the tool an end of input at once; one that reads standard input would otherwise wait
    // until the timeout.
    process.closeWriteChannel();
    if (!process.waitForFinished(120'000)) {
        ADD_FAILURE() << program.toStdString() << " did not finish";
        process.kill();
        // kill() does not wait, so this lets the process end before QProcess is destroyed.
        process.waitForFinished();
        return run;
    }
    // A crashed tool has no meaningful exit code and gets -1, like one that is missing or timed
    // out.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.output = process.readAllStandardOutput();
    run.errors = process.readAllStandardError();
    return run;
}

} // namespace vorlane::test
