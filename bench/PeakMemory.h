#pragma once

#include <QByteArray>
#include <QFile>

namespace vorlane::bench {

// The high-water mark of this process image in KiB, -1 when unknown. For a
// benchmark's child process getrusage's maximum would be wrong: it includes the
// parent's size at the fork, which Linux carries across exec.
inline long peakKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) {
            return line.mid(6).trimmed().split(' ').value(0).toLong();
        }
    }
    return -1;
}

} // namespace vorlane::bench
