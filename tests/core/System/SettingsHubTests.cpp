/*
 * Checks that a SettingsHub announces a key just when a write alters what the store under it
 * holds, and that boolSetting and numberSetting return their fallback for values they can't use.
 * Tests write through the hub, or straight into the store to prepare a state, and then compare the
 * keys carried by the changed signal. Each test has a settings file in a temporary folder of its
 * own, so no value leaks from one into the next.
 */
#include "System/SettingsHub.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vorlane {
namespace {

class SettingsHubTest : public ::testing::Test {
protected:
    // The order of these members matters: the store needs the folder's path, the hub needs the
    // store and the spy needs the hub, and destruction runs the other way round.
    QTemporaryDir folder;
    QSettingsStore store{folder.filePath(QStringLiteral("Vorlane.conf"))};
    SettingsHub hub{store};
    QSignalSpy announced{&hub, &SettingsHub::changed};

    QStringList keys() const
    {
        QStringList result;
        for (const QList<QVariant>& arguments : announced) {
            result << arguments.at(0).toString();
        }
        return result;
    }
};

TEST_F(SettingsHubTest, AnnouncesEachWriteThatChangesTheStoredValue)
{
    hub.setValue(QStringLiteral("showsTimeline"), true);
    hub.setValue(QStringLiteral("inspectorTab"), QStringLiteral("audio"));
    hub.setValue(QStringLiteral("showsTimeline"), false);
    hub.remove(QStringLiteral("inspectorTab"));

    EXPECT_EQ(keys(), (QStringList{"showsTimeline", "inspectorTab", "showsTimeline", "inspectorTab"}));
    EXPECT_EQ(store.value(QStringLiteral("showsTimeline")).toBool(), false);
    EXPECT_FALSE(store.value(QStringLiteral("inspectorTab")).isValid());
}

// The INI file hands a bool or number back as text; writing the same value
// again must still count as no change, or windows that echo a setting would
// announce it to each other without end.
TEST_F(SettingsHubTest, WritingTheValueAlreadyStoredAnnouncesNothing)
{
    const QList<QVariant> values{true, 42, 0.25, QStringLiteral("general"), QByteArray("[1,2]")};
    for (const QVariant& value : values) {
        SCOPED_TRACE(value.toString().toStdString());
        hub.setValue(QStringLiteral("key"), value);
        // Drops what the first write announced, so that only the repeated write can leave an
        // entry.
        announced.clear();
        hub.setValue(QStringLiteral("key"), value);
        // A second hub has seen none of the writes, so it can stay silent only by comparing with
        // the store, not with something it remembers.
        SettingsHub fresh{store};
        QSignalSpy freshAnnounced{&fresh, &SettingsHub::changed};
        fresh.setValue(QStringLiteral("key"), value);
        EXPECT_TRUE(announced.isEmpty());
        EXPECT_TRUE(freshAnnounced.isEmpty());
    }
    hub.remove(QStringLiteral("never written"));
    EXPECT_TRUE(announced.isEmpty());
}

TEST_F(SettingsHubTest, TextThatReadsAsAnotherValueCountsAsAChange)
{
    // 1.5 against 2 catches a comparison that converts to int first, since QVariant rounds 1.5 to
    // 2.
    const QList<std::pair<QVariant, QVariant>> cases{{QStringLiteral("wide"), 3}, {QStringLiteral("2"), 3},
        {QStringLiteral("false"), true}, {1.5, 2}};
    for (const auto& [stored, written] : cases) {
        SCOPED_TRACE(stored.toString().toStdString());
        store.setValue(QStringLiteral("key"), stored);
        announced.clear();
        hub.setValue(QStringLiteral("key"), written);
        EXPECT_EQ(keys(), QStringList{"key"});
    }
}

TEST(SettingReadersTest, ReadStoredValuesAndTheirIniTextAndFallBackOnAnythingElse)
{
    QTemporaryDir folder;
    QSettingsStore store(folder.filePath(QStringLiteral("Vorlane.conf")));
    struct Case {
        QVariant stored;
        bool flag;
        double number;
    };
    // The fallbacks are true and 7.0, so 7.0 in a row means the number is refused: " 412" for its
    // leading space, "nan" and "inf" for not being finite.
    const Case cases[] = {
        {{}, true, 7.0},
        {true, true, 7.0},
        {false, false, 7.0},
        {QStringLiteral("false"), false, 7.0},
        {QStringLiteral("True"), true, 7.0},
        {412.5, true, 412.5},
        {QStringLiteral("412.5"), true, 412.5},
        {QStringLiteral(" 412"), true, 7.0},
        {QStringLiteral("nan"), true, 7.0},
        {QStringLiteral("inf"), true, 7.0},
        {QStringLiteral(""), true, 7.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.toString().toStdString());
        store.remove(QStringLiteral("key"));
        // The first row's invalid QVariant stands for a missing key, so nothing is stored after
        // the removal.
        if (c.stored.isValid()) {
            store.setValue(QStringLiteral("key"), c.stored);
        }
        EXPECT_EQ(boolSetting(store, QStringLiteral("key"), true), c.flag);
        EXPECT_EQ(numberSetting(store, QStringLiteral("key"), 7.0), c.number);
    }
}

} // namespace
} // namespace vorlane
