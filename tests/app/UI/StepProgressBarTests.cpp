/*
 * Tests a bar that shows how far a timed step has run and how long it still takes. The arithmetic
 * is checked through a static function that gets the time as an argument. The widget tests use a
 * clock moved by hand, so nothing waits for real time. They also check that the bar's timer runs
 * only while the bar is shown and its step is not paused.
 */
#include "UI/StepProgressBar.h"

#include "support/ManualClock.h"
#include "support/QtPrinters.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>

namespace vorlane {
namespace {

TEST(StepProgressBarTest, ReadsElapsedFractionAndRemainingTime)
{
    const Instant now = 1000.0;
    struct Case {
        const char* name;
        StepProgress progress;
        const char* elapsed;
        double fraction;
        const char* remaining;
    };
    // Elapsed rounds down and remaining rounds up: 4.2 s of 10 read 0:04 and 0:06, which still add
    // up to 10. Elapsed stays between 0 and the duration, and a duration of zero or less reads as
    // finished. A pause replaces now: from now - 8 to now - 5 is 3 s, a fraction of 0.3.
    const Case cases[] = {
        {"running", {now - 4.2, 10, std::nullopt}, "0:04", 0.42, "0:06"},
        {"remaining rounds up", {now - 0.5, 10, std::nullopt}, "0:00", 0.05, "0:10"},
        {"last second", {now - 9.1, 10, std::nullopt}, "0:09", 0.91, "0:01"},
        {"past its end", {now - 15, 10, std::nullopt}, "0:10", 1.0, "0:00"},
        {"start in the future", {now + 5, 10, std::nullopt}, "0:00", 0.0, "0:10"},
        {"no duration", {now - 4, 0, std::nullopt}, "0:00", 1.0, "0:00"},
        {"negative duration", {now - 4, -3, std::nullopt}, "0:00", 1.0, "0:00"},
        {"paused", {now - 8, 10, now - 5}, "0:03", 0.3, "Pause"},
        {"paused before its start", {now - 8, 10, now - 9}, "0:00", 0.0, "Pause"},
        {"long step", {now - 61, 3600, std::nullopt}, "1:01", 61.0 / 3600, "58:59"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const StepProgressBar::Reading reading = StepProgressBar::reading(c.progress, now);
        EXPECT_EQ(reading.elapsed, QString::fromUtf8(c.elapsed));
        // Subtracting from 1000.0 leaves tiny rounding errors, so the fraction is not compared
        // exactly.
        EXPECT_NEAR(reading.fraction, c.fraction, 1e-12);
        EXPECT_EQ(reading.remaining, QString::fromUtf8(c.remaining));
    }
}

// Lists the labels in child order, which the tests below expect to be elapsed, then remaining.
QStringList shownTexts(const StepProgressBar& bar)
{
    QStringList texts;
    for (const QLabel* label : bar.findChildren<QLabel*>()) {
        texts.append(label->text());
    }
    return texts;
}

// Counters that run must not jump sideways: every digit is equally wide.
TEST(StepProgressBarTest, CountersUseDigitsOfEqualWidth)
{
    test::ManualClock clock(1000.0);
    StepProgressBar bar(clock, StepProgress{996.0, 10, std::nullopt});
    const QList<QLabel*> labels = bar.findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 2);
    for (const QLabel* label : labels) {
        // Fractional metrics also catch differences of less than a pixel. Each digit is measured
        // against 1, which makes them all equal to one another.
        const QFontMetricsF metrics(label->font());
        for (const char digit : QByteArray("023456789")) {
            EXPECT_EQ(metrics.horizontalAdvance(QLatin1Char(digit)), metrics.horizontalAdvance(QLatin1Char('1'))) << digit;
        }
    }
}

TEST(StepProgressBarTest, ReadsTheClockOnlyWhileShownAndRunning)
{
    test::ManualClock clock(1000.0);
    StepProgressBar bar(clock, StepProgress{996.0, 10, std::nullopt});
    // The labels are filled before the bar is shown: 1000 - 996 gives 4 s elapsed and 6 s left.
    EXPECT_EQ(shownTexts(bar), (QStringList{QStringLiteral("0:04"), QStringLiteral("0:06")}));
    const QTimer* timer = bar.findChild<QTimer*>();
    ASSERT_NE(timer, nullptr);
    EXPECT_FALSE(timer->isActive());

    bar.show();
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 100);

    // Pausing fixes the reading at the pause and stops the timer.
    clock.advance(1.0);
    // The clock stands at 1001 but the pause lies at 1000.5, so 4.5 s count and the fraction is
    // 0.45. Reading the clock would give 0.5.
    bar.setProgress(StepProgress{996.0, 10, 1000.5});
    EXPECT_EQ(shownTexts(bar), (QStringList{QStringLiteral("0:04"), QStringLiteral("Pause")}));
    EXPECT_NEAR(bar.currentReading().fraction, 0.45, 1e-12);
    EXPECT_FALSE(timer->isActive());

    // The bar is still shown, so a running step restarts the timer without another show().
    bar.setProgress(StepProgress{997.0, 10, std::nullopt});
    EXPECT_TRUE(timer->isActive());
    bar.hide();
    EXPECT_FALSE(timer->isActive());
}

} // namespace
} // namespace vorlane
