#include "System/CrashRecovery.h"

#include "System/SessionStore.h"
#include "System/SettingsStore.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorlane {
namespace {

enum class End { orderly, crash };

struct Case {
    const char* name;
    std::vector<End> runs; // how each run ended, in order
    std::vector<bool> reopens; // whether each start, one more than runs, reopened
};

// Runs the starts and ends as the application does: a start that reopens marks
// its run as a reopening.
std::vector<bool> simulate(const std::vector<End>& runs, SettingsStore& settings)
{
    std::vector<bool> reopens;
    for (size_t start = 0; start <= runs.size(); ++start) {
        const bool reopened = CrashRecovery::beginRun(settings);
        reopens.push_back(reopened);
        if (reopened) {
            CrashRecovery::markRecovery(settings);
        }
        if (start < runs.size() && runs[start] == End::orderly) {
            CrashRecovery::endRun(settings);
        }
    }
    return reopens;
}

TEST(CrashRecoveryTest, ReopensAfterACrashButNotAfterTheReopenedRunCrashedToo)
{
    const std::vector<Case> cases = {
        {"first start", {}, {false}},
        {"after an orderly quit", {End::orderly}, {false, false}},
        {"after a crash", {End::crash}, {false, true}},
        {"reopened run crashes again", {End::crash, End::crash}, {false, true, false}},
        {"third crash in a row reopens again", {End::crash, End::crash, End::crash}, {false, true, false, true}},
        {"reopened run ended in order", {End::crash, End::orderly, End::crash}, {false, true, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        QSettingsStore settings(folder.filePath(QStringLiteral("Vorlane.conf")));
        EXPECT_EQ(simulate(c.runs, settings), c.reopens);
        // The run marker is what other versions read: still set while running.
        EXPECT_TRUE(settings.value(QString::fromLatin1(SessionStore::runningKey)).toBool());
    }
}

TEST(CrashRecoveryTest, AnOrderlyEndClearsBothMarks)
{
    QTemporaryDir folder;
    QSettingsStore settings(folder.filePath(QStringLiteral("Vorlane.conf")));
    settings.setValue(QString::fromLatin1(SessionStore::runningKey), true);
    ASSERT_TRUE(CrashRecovery::beginRun(settings));
    CrashRecovery::markRecovery(settings);
    CrashRecovery::endRun(settings);
    EXPECT_FALSE(settings.value(QString::fromLatin1(SessionStore::runningKey)).toBool());
    EXPECT_FALSE(settings.value(QString::fromLatin1(CrashRecovery::recoveryRunKey)).isValid());
}

} // namespace
} // namespace vorlane
