/*
 * Checks what the session store keeps in the settings between runs: the snapshot, the run marker,
 * the last project and an older display name. Each test starts with an empty settings file, and
 * several read or write raw keys to pin the stored form.
 */
#include "System/SessionStore.h"

#include "System/SettingsStore.h"

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vorlane {
namespace {

// folder must stay declared before settings, whose file name is built from it.
class SessionStoreTest : public ::testing::Test {
protected:
    QString fileName() const { return folder.filePath(QStringLiteral("Vorlane.conf")); }

    QTemporaryDir folder;
    QSettingsStore settings{fileName()};
};

TEST_F(SessionStoreTest, SnapshotIsStoredAsJsonBytesUnderSession)
{
    EXPECT_EQ(SessionStore::load(settings), std::nullopt);
    const SessionSnapshot snapshot{QStringLiteral("/tmp/Show.vellamoor"), {QUuid::createUuid()}, std::nullopt, true, {}};
    SessionStore::save(snapshot, settings);
    EXPECT_EQ(SessionStore::load(settings), snapshot);

    QSettings raw(fileName(), QSettings::IniFormat);
    const QVariant stored = raw.value(QStringLiteral("session"));
    EXPECT_EQ(stored.typeId(), QMetaType::QByteArray);
    // Keys are written in alphabetical order and without spaces, and an empty list is written too.
    EXPECT_TRUE(stored.toByteArray().startsWith("{\"blackOutputIDs\":[]"));
}

// Broken JSON, JSON that does not decode to a snapshot, and text in place of bytes all load as no
// snapshot instead of failing.
TEST_F(SessionStoreTest, UnreadableDataIsNoSnapshot)
{
    for (const QVariant& stored : {QVariant(QByteArray("{nonsense")), QVariant(QByteArray(R"({"isBlack":1})")),
             QVariant(QStringLiteral("{}"))}) {
        SCOPED_TRACE(stored.toString().toStdString());
        settings.setValue(QStringLiteral("session"), stored);
        EXPECT_EQ(SessionStore::load(settings), std::nullopt);
    }
}

// beginRun returns whether the marker was still set and then sets it, so a second call without
// endRun between them reports true.
TEST_F(SessionStoreTest, RunMarker)
{
    EXPECT_FALSE(SessionStore::beginRun(settings)) << "fresh settings";
    EXPECT_TRUE(SessionStore::beginRun(settings)) << "the previous run did not end in order";
    SessionStore::endRun(settings);
    EXPECT_FALSE(SessionStore::beginRun(settings));
    QSettings raw(fileName(), QSettings::IniFormat);
    EXPECT_TRUE(raw.value(QStringLiteral("isRunning")).toBool());
}

TEST_F(SessionStoreTest, LastProjectOnlyWhileItExists)
{
    EXPECT_EQ(SessionStore::lastProjectURL(settings), std::nullopt);
    const QString package = folder.filePath(QStringLiteral("Messe.vellamoor"));
    SessionSnapshot snapshot;
    snapshot.projectPath = package;
    SessionStore::save(snapshot, settings);
    // The path is stored, but nothing exists there yet.
    EXPECT_EQ(SessionStore::lastProjectURL(settings), std::nullopt);
    // A save cut short between its renames leaves only the aside copy, which
    // opening the package recovers.
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral(".Messe.vellamoor.vorlane-old")));
    EXPECT_EQ(SessionStore::lastProjectURL(settings), QUrl::fromLocalFile(package));
    // The aside copy goes first, so the last check rests on the package alone.
    ASSERT_TRUE(QDir(folder.path()).rmdir(QStringLiteral(".Messe.vellamoor.vorlane-old")));
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("Messe.vellamoor")));
    EXPECT_EQ(SessionStore::lastProjectURL(settings), QUrl::fromLocalFile(package));
}

TEST_F(SessionStoreTest, LegacyOutputDisplayName)
{
    // A missing key gives no name at all, not an empty one.
    EXPECT_EQ(SessionStore::legacyOutputDisplayName(settings), std::nullopt);
    settings.setValue(QStringLiteral("outputDisplayName"), QStringLiteral("Beamer links"));
    EXPECT_EQ(SessionStore::legacyOutputDisplayName(settings), QStringLiteral("Beamer links"));
}

} // namespace
} // namespace vorlane
