#pragma once

#include "Model/TestPatternLayout.h"

#include <QString>

#include <vector>

namespace vorlane {

// The facts the test pattern of one segment window shows: its info line and,
// for an output spread over several devices, the outline of every segment. The
// output window controller builds it.
struct TestPatternInfo {
    QString outputName;
    QString segmentName; // may be empty
    QString deviceName; // the screen the window stands on
    int framesPerSecond = 0; // the screen's highest refresh rate; 0 when it reports none
    QString version; // the application's version text
    std::vector<TestPatternSegment> segments; // empty for a single-device output

    // "Ausgang 1 · Links · Monitor 2 · 1920 × 1080 · 60 Hz · Vorlane 1.0": the
    // segment name only when there is one, the rate only from 1 Hz. Shown as it
    // is, never translated.
    QString line(qint64 pixelWidth, qint64 pixelHeight) const;

    friend bool operator==(const TestPatternInfo&, const TestPatternInfo&) = default;
};

} // namespace vorlane
