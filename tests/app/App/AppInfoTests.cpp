/*
 * Checks what AppInfo tells about the program: the version texts, the test host switch and the
 * website address taken from a setting.
 */
#include "App/AppInfo.h"

#include <gtest/gtest.h>

#include <optional>

namespace vorlane {
namespace {

// Sets or removes VORLANE_TEST_HOST for one test and puts the old state back.
class TestHostVariable {
public:
    // The optional keeps a missing variable apart from one that is set but empty. isTestHost()
    // depends on that difference, so putting back an empty value for a missing one would turn
    // later tests into test host runs.
    TestHostVariable() : m_saved(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt) {}
    ~TestHostVariable()
    {
        if (m_saved) {
            qputenv(name, *m_saved);
        } else {
            qunsetenv(name);
        }
    }
    static constexpr const char* name = "VORLANE_TEST_HOST";

private:
    std::optional<QByteArray> m_saved;
};

TEST(AppInfoTest, MissingVersionFactsShowAnEnDash)
{
    EXPECT_EQ(AppInfo::factText(u""), QStringLiteral("–"));
    EXPECT_EQ(AppInfo::factText(u"1.4.2"), QStringLiteral("1.4.2"));
    // The build writes a version; the program must never show it empty.
    EXPECT_FALSE(AppInfo::version().isEmpty());
    EXPECT_FALSE(AppInfo::build().isEmpty());
}

TEST(AppInfoTest, TestHostIsAnyValueOfTheVariableEvenAnEmptyOne)
{
    TestHostVariable restore;
    qunsetenv(TestHostVariable::name);
    EXPECT_FALSE(AppInfo::isTestHost());
    qputenv(TestHostVariable::name, QByteArray(""));
    EXPECT_TRUE(AppInfo::isTestHost());
    qputenv(TestHostVariable::name, QByteArray("0"));
    EXPECT_TRUE(AppInfo::isTestHost());
}

TEST(AppInfoTest, WebsiteIsOnlyAnAbsoluteWebAddress)
{
    // The cases that give no link are an empty setting, an address without a scheme, schemes other
    // than http and https, and a scheme with no host after it.
    struct Case {
        const char16_t* setting;
        bool isLink;
    };
    const Case cases[] = {
        {u"", false},
        {u"https://vorlane.example", true},
        {u"http://vorlane.example/produkt", true},
        {u"vorlane.example", false},
        {u"ftp://vorlane.example", false},
        {u"javascript:alert(1)", false},
        {u"file:///etc/passwd", false},
        {u"https://", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.setting).toStdString());
        const std::optional<QUrl> site = AppInfo::websiteFrom(c.setting);
        EXPECT_EQ(site.has_value(), c.isLink);
        if (site) {
            // An accepted address has to come back character for character, without a slash added
            // or anything else tidied.
            EXPECT_EQ(site->toString(), QString::fromUtf16(c.setting));
        }
    }
}

} // namespace
} // namespace vorlane
