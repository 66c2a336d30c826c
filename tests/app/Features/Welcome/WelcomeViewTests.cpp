#include "Features/Welcome/WelcomeView.h"

#include "App/DocumentController.h"
#include "Storage/SampleProject.h"
#include "support/ManualClock.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vorlane {
namespace {

// Points the user's folders (Documents among them) into a scratch folder.
class ScratchHome {
public:
    ScratchHome() : m_oldHome(qgetenv("HOME")), m_oldConfig(qgetenv("XDG_CONFIG_HOME"))
    {
        qputenv("HOME", m_folder.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", m_folder.filePath(QStringLiteral("config")).toUtf8());
    }
    ~ScratchHome()
    {
        qputenv("HOME", m_oldHome);
        qputenv("XDG_CONFIG_HOME", m_oldConfig);
    }
    QString path() const { return m_folder.path(); }

private:
    QTemporaryDir m_folder;
    QByteArray m_oldHome;
    QByteArray m_oldConfig;
};

TEST(WelcomeViewTest, ButtonsOpenANewProjectTheExampleAndTheHelp)
{
    ScratchHome home;
    QSettings defaults(QDir(home.path()).filePath(QStringLiteral("Vorlane.conf")), QSettings::IniFormat);
    test::ManualClock clock;
    DocumentController documents(defaults, clock);
    QStringList openedWindows;
    WelcomeView view(documents, [&openedWindows](const QString& id) { openedWindows << id; });
    EXPECT_EQ(view.size(), QSize(800, 500));

    view.newButton()->click();
    ASSERT_EQ(documents.documents().size(), 1u);
    EXPECT_FALSE(documents.documents().front()->packagePath().has_value());

    view.helpButton()->click();
    EXPECT_EQ(openedWindows, QStringList{QStringLiteral("help")});

    view.sampleButton()->click();
    ASSERT_EQ(documents.documents().size(), 2u);
    const QString expected = QDir(home.path()).filePath(QStringLiteral("Documents/") + SampleProject::fileName);
    EXPECT_EQ(documents.documents().back()->packagePath(), expected);
    EXPECT_FALSE(documents.documents().back()->project().cues.empty());
    // A second click opens the same package; nothing is written again.
    view.sampleButton()->click();
    EXPECT_EQ(documents.documents().size(), 2u);
}

} // namespace
} // namespace vorlane
