/*
 * Checks the text line that TestPatternInfo joins from its facts and a picture size.
 */
#include "Features/Output/TestPatternInfo.h"

#include <gtest/gtest.h>

namespace vorlane {
namespace {

TEST(TestPatternInfoTest, JoinsTheFactsOfTheInfoLine)
{
    // An empty segment name drops out together with its separator. Frame rates of 0 and -5 leave
    // out the Hz part, while 1 is still printed.
    const struct {
        QString segmentName;
        int framesPerSecond;
        qint64 width;
        qint64 height;
        QString line;
    } cases[] = {
        {{}, 60, 1920, 1080, QStringLiteral("Ausgang 1 · Monitor 2 · 1920 × 1080 · 60 Hz · Vorlane 1.0")},
        {QStringLiteral("Links"), 60, 1920, 1080,
         QStringLiteral("Ausgang 1 · Links · Monitor 2 · 1920 × 1080 · 60 Hz · Vorlane 1.0")},
        {{}, 0, 3840, 2160, QStringLiteral("Ausgang 1 · Monitor 2 · 3840 × 2160 · Vorlane 1.0")},
        {{}, 1, 800, 600, QStringLiteral("Ausgang 1 · Monitor 2 · 800 × 600 · 1 Hz · Vorlane 1.0")},
        {{}, -5, 800, 600, QStringLiteral("Ausgang 1 · Monitor 2 · 800 × 600 · Vorlane 1.0")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        const TestPatternInfo info{QStringLiteral("Ausgang 1"), c.segmentName, QStringLiteral("Monitor 2"),
                                   c.framesPerSecond, QStringLiteral("1.0"), {}};
        // The size is passed to line() and is not one of the stored facts, so one info can
        // describe pictures of different sizes.
        EXPECT_EQ(info.line(c.width, c.height), c.line);
    }
}

} // namespace
} // namespace vorlane
