#include "Remote/PairingStorage.h"

#include "Remote/RemotePairing.h"
#include "support/ManualClock.h"
#include "support/ScriptedSecureRandom.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vorlane {
namespace {

class SettingsPairingStorageTest : public ::testing::Test {
protected:
    QString fileName() const { return m_dir.filePath(QStringLiteral("config/Vorlane.conf")); }

    QTemporaryDir m_dir;
};

TEST_F(SettingsPairingStorageTest, BytesRoundTripThroughTheSettingsFile)
{
    SettingsPairingStorage storage(fileName());
    EXPECT_EQ(storage.load(), std::nullopt);

    const QByteArray data(R"([{"name":"Ger\u00e4t"}])");
    ASSERT_TRUE(storage.save(data));
    EXPECT_EQ(storage.load(), data);
    EXPECT_EQ(SettingsPairingStorage(fileName()).load(), data);

    QFile file(fileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("remotePairedDevices=@ByteArray("));
}

TEST_F(SettingsPairingStorageTest, AValueThatIsNotBytesCountsAsNothingStored)
{
    {
        QSettings settings(fileName(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("remotePairedDevices"), QStringLiteral("[]"));
    }
    EXPECT_EQ(SettingsPairingStorage(fileName()).load(), std::nullopt);
}

TEST_F(SettingsPairingStorageTest, FailedSaveKeepsThePreviousBytes)
{
    // Settings are written to a temporary file beside the file and renamed over
    // it. With a name of 250 bytes the temporary name exceeds what the file
    // system allows, so the file can be read but not replaced, even by root.
    const QString name = m_dir.filePath(QString(245, u'v') + QStringLiteral(".conf"));
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[General]\nremotePairedDevices=@ByteArray(old)\n");
    file.close();

    SettingsPairingStorage storage(name);
    ASSERT_EQ(storage.load(), QByteArray("old"));
    EXPECT_FALSE(storage.save("new"));
    // Nor is the refused value left pending in the settings the process shares.
    EXPECT_EQ(storage.load(), QByteArray("old"));
    EXPECT_EQ(SettingsPairingStorage(name).load(), QByteArray("old"));
}

TEST_F(SettingsPairingStorageTest, PairedDevicesSurviveARestart)
{
    test::ManualClock clock;
    test::ScriptedSecureRandom random;
    SettingsPairingStorage storage(fileName());
    RemotePairing pairing(storage, clock, random);
    const PairingResult result = pairing.pair(pairing.pin(), QStringLiteral("Tablet"));
    const auto* paired = std::get_if<PairingSuccess>(&result);
    ASSERT_NE(paired, nullptr);

    SettingsPairingStorage reopened(fileName());
    RemotePairing restarted(reopened, clock, random);
    EXPECT_EQ(restarted.devices(), std::vector<PairedDevice>{paired->device});
    EXPECT_EQ(restarted.device(paired->token), paired->device);
}

} // namespace
} // namespace vorlane
