#pragma once

#include "Playback/AudioCuePlayers.h"
#include "Playback/AudioMixer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>

namespace vorlane::test {

constexpr int audioRate = 48000;

// Writes a stereo 32-bit float WAV file. Each frame is made by `frame`, which
// gets the frame's time in seconds and returns the left and right samples.
inline bool writeWav(const QString& path, double seconds, const std::function<std::pair<float, float>(double)>& frame,
    int rate = audioRate)
{
    const auto frames = quint32(std::llround(seconds * rate));
    QByteArray data;
    const auto put32 = [&data](quint32 value) {
        for (int n = 0; n < 4; ++n) {
            data.append(char((value >> (8 * n)) & 0xff));
        }
    };
    const auto put16 = [&data](quint16 value) {
        data.append(char(value & 0xff));
        data.append(char(value >> 8));
    };
    data.append("RIFF");
    put32(36 + frames * 8);
    data.append("WAVEfmt ");
    put32(16);
    put16(3); // IEEE float
    put16(2);
    put32(quint32(rate));
    put32(quint32(rate) * 8);
    put16(8);
    put16(32);
    data.append("data");
    put32(frames * 8);
    data.reserve(data.size() + qsizetype(frames) * 8);
    for (quint32 n = 0; n < frames; ++n) {
        const auto [left, right] = frame(double(n) / rate);
        for (const float sample : {left, right}) {
            quint32 bits = 0;
            std::memcpy(&bits, &sample, 4);
            put32(bits);
        }
    }
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// The position-coded tone: the left channel carries the file time divided by
// 100, the right channel 1.0. In a render, right is the gain heard and
// 100 × left / right the file time of that sample.
inline bool writeCodedTone(const QString& path, double seconds, int rate = audioRate)
{
    return writeWav(path, seconds, [](double t) { return std::pair(float(t / 100.0), 1.0f); }, rate);
}

// Renders an offline mixer in pieces of 10 ms, delivering its reports to the
// main thread after each, as the device's pulls and the event loop would.
inline std::vector<float> renderInSteps(AudioMixer& mixer, double seconds)
{
    std::vector<float> out;
    const qint64 frames = std::llround(seconds * audioRate);
    for (qint64 done = 0; done < frames; done += 480) {
        const std::vector<float> part = mixer.render(std::min<qint64>(480, frames - done));
        out.insert(out.end(), part.begin(), part.end());
        QCoreApplication::processEvents();
    }
    return out;
}

inline double gainAt(const std::vector<float>& render, qint64 frame)
{
    return render[size_t(2 * frame + 1)];
}

inline double fileTimeAt(const std::vector<float>& render, qint64 frame)
{
    return 100.0 * render[size_t(2 * frame)] / render[size_t(2 * frame + 1)];
}

// The first frame whose `channel` (0 left, 1 right) is louder than `level`, or none.
inline std::optional<qint64> firstSounding(
    const std::vector<float>& render, qint64 from = 0, double level = 1e-6, int channel = 1)
{
    for (qint64 n = from; 2 * n + 1 < qint64(render.size()); ++n) {
        if (std::abs(render[size_t(2 * n + channel)]) > level) {
            return n;
        }
    }
    return std::nullopt;
}

inline std::optional<qint64> lastSounding(const std::vector<float>& render, double level = 1e-6, int channel = 1)
{
    for (qint64 n = qint64(render.size()) / 2 - 1; n >= 0; --n) {
        if (std::abs(render[size_t(2 * n + channel)]) > level) {
            return n;
        }
    }
    return std::nullopt;
}

// Waits for another thread (a decoder, the mixer) to get somewhere; fails
// after a generous limit instead of hanging.
inline bool waitFor(const std::function<bool()>& condition, int limitMs = 10'000)
{
    QElapsedTimer waited;
    waited.start();
    while (!condition()) {
        if (waited.elapsed() > limitMs) {
            return false;
        }
        QCoreApplication::processEvents();
        QThread::msleep(1);
    }
    return true;
}

// Sound players on a mixer that only renders when asked, at 48 kHz; starts
// fall on the next frame rendered.
inline AudioMixer::Options offlineMixer()
{
    AudioMixer::Options options;
    options.output = AudioMixer::Output::offline;
    options.rate = audioRate;
    options.lead = 0.0;
    options.ringSeconds = 30.0; // whole test files, so that a render never waits for the decoder
    return options;
}

} // namespace vorlane::test
