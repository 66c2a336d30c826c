/*
 * Checks the texts, the link, the measures and the reopening of the about window. The views are
 * built from given facts, so the texts do not depend on the running build. Labels are compared by
 * position, and the website label gets a prefix so that its presence and place can be told from
 * the list alone.
 */
#include "Features/Info/AboutView.h"

#include "UI/AppIconImage.h"
#include "UI/VorlaneWordmark.h"
#include "support/QtPrinters.h"

#include <QApplication>
#include <QLabel>

#include <gtest/gtest.h>

namespace vorlane {
namespace {

// The label is known by its object name "website"; its text stays raw HTML, so escaping can be
// checked.
QStringList lines(const AboutView& view)
{
    QStringList texts;
    for (const QLabel* label : view.findChildren<QLabel*>()) {
        texts.append(label->objectName() == QLatin1String("website") ? QStringLiteral("link: ") + label->text()
                                                                      : label->text());
    }
    return texts;
}

TEST(AboutViewTest, ShowsVersionBuildAndTheWebsiteOnlyWhenThereIsOne)
{
    const AboutView linked(AboutFacts{QStringLiteral("1.4"), QStringLiteral("212"),
                                      QUrl(QStringLiteral("https://vorlane.example/produkt?a=1&b=2"))});
    const QStringList withLink = lines(linked);
    ASSERT_EQ(withLink.size(), 4);
    EXPECT_EQ(withLink.at(0), QStringLiteral("Version 1.4 (Build 212)"));
    // The '&' of the address must appear as "&amp;" in the link target as well as in the visible
    // text.
    EXPECT_TRUE(withLink.at(2).startsWith(QStringLiteral("link: <a href=\"https://vorlane.example/produkt?a=1&amp;b=2\"")));
    EXPECT_TRUE(withLink.at(2).contains(QStringLiteral(">vorlane.example/produkt?a=1&amp;b=2</a>")));

    const AboutView plain(AboutFacts{QStringLiteral("–"), QStringLiteral("–"), std::nullopt});
    const QStringList withoutLink = lines(plain);
    ASSERT_EQ(withoutLink.size(), 3);
    EXPECT_EQ(withoutLink.at(0), QStringLiteral("Version – (Build –)"));
    // Without a website only the link goes: the label before it keeps position 1, and the one
    // after it moves from 3 to 2.
    EXPECT_EQ(withoutLink.at(1), withLink.at(1));
    EXPECT_EQ(withoutLink.at(2), withLink.at(3));
}

TEST(AboutViewTest, LinkTextIsTheAddressWithoutItsScheme)
{
    const struct {
        const char* address;
        const char* shown;
    } cases[] = {
        {"https://vorlane.example", "vorlane.example"},
        {"https://vorlane.example/", "vorlane.example"},
        {"http://www.vorlane.example/de/produkt", "www.vorlane.example/de/produkt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(AboutView::linkText(QUrl(QString::fromUtf8(c.address))), QString::fromUtf8(c.shown));
    }
}

TEST(AboutViewTest, IsFourHundredWideAndAsHighAsItsContent)
{
    AboutView view(AboutFacts{QStringLiteral("1.0"), QStringLiteral("7"), std::nullopt});
    view.show();
    EXPECT_EQ(view.width(), 400);
    EXPECT_EQ(view.minimumSize(), view.maximumSize());
    EXPECT_EQ(view.findChild<AppIconImage*>()->size(), QSize(128, 128));
    const VorlaneWordmark* mark = view.findChild<VorlaneWordmark*>();
    EXPECT_EQ(mark->height(), 64);
    int bottom = 0;
    for (const QWidget* child : view.findChildren<QWidget*>()) {
        // Geometry is relative to the parent widget, so this measure holds for widgets placed
        // directly in the view.
        EXPECT_GE(child->geometry().top(), 32);
        // QRect::bottom is the last row inside: top 32 and height 128 give 159, so 1 is added to
        // get the edge at 160.
        bottom = std::max(bottom, child->geometry().bottom() + 1);
    }
    // The lowest edge leaves the same 32 as the margin on top.
    EXPECT_EQ(view.height() - bottom, 32);
}

TEST(AboutViewTest, OpensOnceAndAfreshAfterClosing)
{
    AboutView* first = showAboutWindow();
    EXPECT_EQ(showAboutWindow(), first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->windowTitle(), QStringLiteral("Über Vorlane"));
    first->close();
    // Carries out the deletion that closing may have put off; first must not be used after it.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    AboutView* second = showAboutWindow();
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->isVisible());
    second->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
} // namespace vorlane
