#pragma once

#include <QByteArray>
#include <QFile>

namespace vorlane::bench {

// The high-water mark of this process image in KiB, -1 when unknown. For a
// benchmark's child process getrusage's maximum would be wrong: it includes the
// parent's size at the fork, which Linux carries across exec.
inline long statusKiB(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QByteArray name = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(name)) {
            return line.mid(name.size()).trimmed().split(' ').value(0).toLong();
        }
    }
    return -1;
}

inline long peakKiB()
{
    return statusKiB("VmHWM");
}

// What the process holds now, in KiB.
inline long currentKiB()
{
    return statusKiB("VmRSS");
}

} // namespace vorlane::bench
