/*
 * Builds the about window from a small set of facts and keeps at most one such window tracked. The
 * constructor stacks image, word mark and text labels in one column, adds the link only when the
 * facts hold a website, and measures the finished column last to fix the window's size. The link's
 * target is the full encoded address, while its visible text goes through linkText.
 */
#include "Features/Info/AboutView.h"

#include "App/AppInfo.h"
#include "Foundation/Tr.h"
#include "UI/AppIconImage.h"
#include "UI/SingleWindow.h"
#include "UI/Theme.h"
#include "UI/VorlaneWordmark.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace vorlane {

namespace {

constexpr int windowWidth = 400;

QLabel* textLine(const QString& text, const QFont& font, const QColor& color, QWidget* parent)
{
    // Plain text keeps a "<" or "&" in a fact from being read as markup. Word wrap makes the
    // label's height depend on its width, which the constructor's final measuring counts on.
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setAlignment(Qt::AlignHCenter);
    label->setWordWrap(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

} // namespace

AboutFacts AboutFacts::current()
{
    // The values are matched by position to the struct's members: version and build are both
    // strings, so swapping them would still compile.
    return AboutFacts{AppInfo::version(), AppInfo::build(), AppInfo::website()};
}

QString AboutView::linkText(const QUrl& website)
{
    // Removing the scheme leaves the two slashes in front of the host: "//host/shows/" comes out
    // as "//host/shows" and is then cut to "host/shows".
    QString text = website.toString(QUrl::RemoveScheme | QUrl::StripTrailingSlash);
    if (text.startsWith(QLatin1String("//"))) {
        text.remove(0, 2);
    }
    // Kept by the option above when the path is "/" alone.
    if (text.endsWith(QLatin1Char('/')) && website.path() == QLatin1String("/") && !website.hasQuery()
        && !website.hasFragment()) {
        // Only the slash of a bare host goes, so "host/" becomes "host"; in "host/?next=/" the
        // last slash belongs to the query and stays.
        text.chop(1);
    }
    return text;
}

AboutView::AboutView(const AboutFacts& facts, QWidget* parent) : QWidget(parent, Qt::Window)
{
    setWindowTitle(vtr("Über Vorlane"));
    setPalette(Theme::darkPalette());
    setAutoFillBackground(true);
    setObjectName(QStringLiteral("about"));

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(32, 32, 32, 32);
    stack->setSpacing(12);

    stack->addWidget(new AppIconImage(128, this), 0, Qt::AlignHCenter);
    stack->addWidget(new VorlaneWordmark(39.68, 64, this), 0, Qt::AlignHCenter);
    stack->addWidget(textLine(vtr("Version %1 (Build %2)").arg(facts.version, facts.build),
                              Theme::font(Theme::TextStyle::Callout), Theme::textSecondary(), this));
    stack->addWidget(textLine(vtr("Spielt Shows auf Messeständen und bei kleinen Veranstaltungen: Videos, "
                                  "Bilder, Töne und Webseiten auf Bildschirmen, Videowänden und Projektoren."),
                              font(), Theme::textOnDark(), this));
    if (facts.website) {
        auto* link = new QLabel(this);
        link->setObjectName(QStringLiteral("website"));
        link->setTextFormat(Qt::RichText);
        // All three values go into one arg call, which fills the places in a single pass. Chained
        // calls could take a "%20" in the encoded address for a placeholder. Escaping keeps quotes
        // and "&" from breaking the markup.
        link->setText(QStringLiteral("<a href=\"%1\" style=\"color: %2; text-decoration: none;\">%3</a>")
                          .arg(facts.website->toString(QUrl::FullyEncoded).toHtmlEscaped(),
                               Theme::highlight().name(), linkText(*facts.website).toHtmlEscaped()));
        link->setOpenExternalLinks(true);
        link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        link->setAlignment(Qt::AlignHCenter);
        stack->addWidget(link);
    }
    // The small print is the same in every language.
    stack->addWidget(textLine(QStringLiteral("© 2026 ostravelk. Alle Rechte vorbehalten."),
                              Theme::font(Theme::TextStyle::Caption), Theme::textSecondary(), this));

    // Has to come after the last addWidget, since a later row would not be counted in the fixed
    // height.
    const int height = stack->hasHeightForWidth() ? stack->totalHeightForWidth(windowWidth)
                                                  : stack->totalSizeHint().height();
    setFixedSize(windowWidth, height);
}

AboutView* showAboutWindow()
{
    // The QPointer turns null when the window is destroyed, so no dangling address outlives it
    // between calls.
    static QPointer<AboutView> window;
    return showSingleWindow(window, [] { return closingOnEscape(new AboutView); });
}

} // namespace vorlane
