/*
 * Checks which addresses a web page may navigate to, depending on its source. A packaged page may
 * open existing files below its own folder, a live page may open web addresses, and both may open
 * about:blank. The fixture lays out real files and links in a temporary folder, since the decision
 * for a packaged page rests on paths with links resolved. A live page is checked without a folder.
 */
#include "Model/WebNavigationPolicy.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vorlane {
namespace {

class WebNavigationPolicyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        for (const char* name : {"page/index.html", "page/sub/next.html", "page2/other.html", "beside.html"}) {
            const QString path = m_dir.filePath(QLatin1StringView(name));
            // QFile creates the file but not its folders, so they have to exist before open.
            QDir().mkpath(QFileInfo(path).absolutePath());
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        // A link inside the page that leads out of it, and a link to the page folder.
        ASSERT_TRUE(QFile::link(m_dir.filePath(QStringLiteral("beside.html")), path("page/escape.html")));
        ASSERT_TRUE(QFile::link(m_dir.filePath(QStringLiteral("page")), m_dir.filePath(QStringLiteral("alias"))));
    }

    QString path(const char* relative) const { return m_dir.filePath(QLatin1StringView(relative)); }
    QUrl file(const char* relative) const { return QUrl::fromLocalFile(path(relative)); }

    QTemporaryDir m_dir;
    const WebPage::Source m_package = WebPage::Package{QStringLiteral("index.html")};
    const WebPage::Source m_live = WebPage::Live{QUrl(QStringLiteral("https://example.com"))};
};

TEST_F(WebNavigationPolicyTest, PackagedPageStaysInsideItsOwnFolder)
{
    const std::optional<QString> folder = path("page");
    struct Case {
        const char* name;
        QUrl url;
        bool allowed;
    };
    // page2/other.html lies in a folder whose name starts with "page", so a match on the bare
    // prefix would let it through; the folder name has to end at a separator. The folder itself is
    // refused as well: a file below it is needed.
    const Case cases[] = {
        {"file in the folder", file("page/index.html"), true},
        {"file in a sub-folder", file("page/sub/next.html"), true},
        {"with a fragment", QUrl(file("page/sub/next.html").toString() + QStringLiteral("#top")), true},
        {"through a dot-dot that stays inside", file("page/sub/../index.html"), true},
        {"file beside the folder", file("beside.html"), false},
        {"dot-dot out of the folder", file("page/../beside.html"), false},
        {"folder whose name extends this one", file("page2/other.html"), false},
        {"link inside that points outside", file("page/escape.html"), false},
        {"file that does not exist", file("page/missing.html"), false},
        {"the folder itself", file("page"), false},
        {"http address", QUrl(QStringLiteral("https://example.com/")), false},
        {"about page", QUrl(QStringLiteral("about:blank")), true},
        {"about page in capitals", QUrl(QStringLiteral("ABOUT:blank")), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WebNavigationPolicy::allows(c.url, m_package, folder), c.allowed);
    }
}

TEST_F(WebNavigationPolicyTest, FolderIsComparedWithLinksResolved)
{
    // alias links to page, so the two spellings match only once both sides are resolved: here the
    // folder is given through the link, next the file is.
    EXPECT_TRUE(WebNavigationPolicy::allows(file("page/index.html"), m_package, path("alias")));
    EXPECT_TRUE(WebNavigationPolicy::allows(file("alias/sub/next.html"), m_package, path("page")));
    EXPECT_TRUE(WebNavigationPolicy::allows(file("page/index.html"), m_package, path("page") + QLatin1Char('/')));
}

TEST_F(WebNavigationPolicyTest, UnresolvableFolderAllowsNothing)
{
    // An empty canonical path must not serve as a prefix of every path.
    EXPECT_FALSE(WebNavigationPolicy::allows(file("page/index.html"), m_package, std::nullopt));
    // For a folder that does not exist QFileInfo gives an empty canonical path, the case the
    // comment above warns of.
    EXPECT_FALSE(WebNavigationPolicy::allows(file("page/index.html"), m_package, path("missing")));
    EXPECT_FALSE(WebNavigationPolicy::allows(file("page/index.html"), m_package, QString()));
    EXPECT_FALSE(WebNavigationPolicy::allows(QUrl(), m_package, path("page")));
}

TEST_F(WebNavigationPolicyTest, LivePageMayGoToAnyWebAddress)
{
    struct Case {
        const char* url;
        bool allowed;
    };
    const Case cases[] = {
        {"https://example.com/next", true},
        {"http://other.org/", true},
        {"about:blank", true},
        {"ftp://example.com/", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"http://", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(WebNavigationPolicy::allows(QUrl(QString::fromLatin1(c.url)), m_live, std::nullopt), c.allowed);
    }
}

} // namespace
} // namespace vorlane
