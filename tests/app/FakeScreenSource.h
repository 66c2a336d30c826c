#pragma once

#include "System/ScreenSource.h"

#include <vector>

namespace vorlane::test {

// A screen list that the test changes by hand; report() tells the display
// service, as a plugged or unplugged screen would.
class FakeScreenSource final : public ScreenSource {
public:
    std::vector<ScreenFacts> list;

    std::vector<ScreenFacts> screens() const override { return list; }
    QScreen* screen(quint32) const override { return nullptr; }
    void report() { Q_EMIT changed(); }
};

// A full-HD screen without hardware facts.
inline ScreenFacts screenFacts(
    quint32 number, const char* name, QPoint position, bool isPrimary = false, double refreshRate = 60.0)
{
    return ScreenFacts{
        number, QString::fromLatin1(name), {}, {}, {}, position, QSize(1920, 1080), 1.0, isPrimary, refreshRate};
}

} // namespace vorlane::test
