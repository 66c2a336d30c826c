/*
 * Supplies the colours, fonts and palette of the interface and applies them to the application.
 * Colours and palette are function-local statics handed out by reference, and derived colours
 * return the reference of a named one, so a changed named colour carries through to them and to
 * the palette. Fonts are made anew on each call: a style gives a pixel size and weight, and the
 * size is turned into points for the primary screen. They start from the application's or the
 * system's font, so they need the application object to exist.
 */
#include "UI/Theme.h"

#include <QApplication>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QIcon>
#include <QScreen>
#include <QStandardPaths>
#include <QStyleFactory>

#include <algorithm>

namespace vorlane::Theme {

// The static inside the function is built on the first call, so this and its siblings do not
// depend on the order in which source files are initialised. The reference can be kept.
const QColor& critical()
{
    static const QColor color(0xFF, 0x5A, 0x52);
    return color;
}

const QColor& highlight()
{
    static const QColor color(0x4C, 0x9E, 0xFF);
    return color;
}

const QColor& live()
{
    static const QColor color(0x3D, 0xD6, 0x8C);
    return color;
}

// The step bar paints its track in this colour at half opacity, and symbol thumbnails use it as
// their background.
const QColor& subtle()
{
    static const QColor color(0x3B, 0x40, 0x49);
    return color;
}

const QColor& surfaceDark()
{
    static const QColor color(0x17, 0x19, 0x1E);
    return color;
}

const QColor& textOnDark()
{
    static const QColor color(0xEC, 0xEE, 0xF2);
    return color;
}

// The disabled text of the dark palette is derived from this colour as well, so a change here
// shows there too.
const QColor& textSecondary()
{
    static const QColor color(0x9B, 0xA1, 0xAC);
    return color;
}

const QColor& warning()
{
    static const QColor color(0xFF, 0xC5, 0x3D);
    return color;
}

const QColor& groupBracket()
{
    return textSecondary();
}

const QColor& playhead()
{
    return highlight();
}

const QColor& audioLane()
{
    return textSecondary();
}

// The first entry has the same value as highlight() but is written out on its own, so changing one
// does not change the other.
const std::array<QColor, 4>& outputColors()
{
    // Told apart at a glance and from Live, Critical and Warning as well.
    static const std::array<QColor, 4> colors{
        QColor(0x4C, 0x9E, 0xFF),
        QColor(0xFF, 0x8A, 0x3D),
        QColor(0xC1, 0x7B, 0xFF),
        QColor(0x2F, 0xD3, 0xC5),
    };
    return colors;
}

const QColor& outputColor(int index)
{
    // The negative index is raised to 0 before the remainder, because -1 % 4 is -1 in C++ and
    // would become a huge index in the cast. Index 5 gives the second colour, index -3 the first.
    // The 4 has to match the size of the array.
    return outputColors()[static_cast<std::size_t>(std::max(index, 0) % 4)];
}

const QColor& testPatternMinorGrid()
{
    return subtle();
}

const QColor& testPatternMajorGrid()
{
    return textSecondary();
}

// Each channel is either full or off. The order runs from the brightest bar to the darkest.
const std::array<QColor, 6>& testPatternBars()
{
    static const std::array<QColor, 6> colors{
        QColor::fromRgbF(1, 1, 0), QColor::fromRgbF(0, 1, 1), QColor::fromRgbF(0, 1, 0),
        QColor::fromRgbF(1, 0, 1), QColor::fromRgbF(1, 0, 0), QColor::fromRgbF(0, 0, 1),
    };
    return colors;
}

namespace {

struct StyleFont {
    double pixelSize;
    QFont::Weight weight;
};

StyleFont styleFont(TextStyle style)
{
    // There is no default case, so a compiler can warn when a new style has no row here. The
    // return after the switch serves values outside the enum with the same font as Body.
    switch (style) {
    case TextStyle::LargeTitle:
        return {26, QFont::Normal};
    case TextStyle::Title:
        return {22, QFont::Normal};
    case TextStyle::Title2:
        return {17, QFont::Normal};
    case TextStyle::Title3:
        return {15, QFont::Normal};
    case TextStyle::Headline:
        return {13, QFont::DemiBold};
    case TextStyle::Body:
        return {13, QFont::Normal};
    case TextStyle::Callout:
        return {12, QFont::Normal};
    case TextStyle::Subheadline:
        return {11, QFont::Normal};
    // Below 11 pixels the wide Linux fonts are hard to read.
    case TextStyle::Footnote:
    case TextStyle::Caption:
        return {11, QFont::Normal};
    }
    return {13, QFont::Normal};
}

// Widgets turn points into pixels with the screen's logical resolution.
double pointsPerPixel()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen the usual 96 dpi stand in; the check in the next line does the same for a
    // resolution of zero, which would otherwise divide by zero.
    const double dpi = screen != nullptr ? screen->logicalDotsPerInchY() : 96.0;
    // At 96 dpi the factor is 0.75, so 13 pixels become 9.75 points; at 120 dpi it is 0.6 and they
    // become 7.8 points. Both are drawn 13 pixels high.
    return 72.0 / (dpi > 0 ? dpi : 96.0);
}

QFont sized(QFont font, double pixelSize, QFont::Weight weight)
{
    // Points are used because QFont takes a pixel size only as a whole number, while a point size
    // may be fractional. The size must be above zero.
    font.setPointSizeF(pixelSize * pointsPerPixel());
    font.setWeight(weight);
    return font;
}

} // namespace

QFont font(double pixelSize, QFont::Weight weight)
{
    return sized(QGuiApplication::font(), pixelSize, weight);
}

QFont font(TextStyle style)
{
    const StyleFont f = styleFont(style);
    // The pixel size selects the other overload of font(), so this does not call itself.
    return font(f.pixelSize, f.weight);
}

QFont monospacedFont(TextStyle style)
{
    const StyleFont f = styleFont(style);
    return sized(QFontDatabase::systemFont(QFontDatabase::FixedFont), f.pixelSize, f.weight);
}

const QPalette& darkPalette()
{
    // The lambda runs once, on the first call; afterwards the finished palette is returned.
    static const QPalette palette = [] {
        const QColor base(0x1F, 0x22, 0x28);
        const QColor raised(0x2A, 0x2E, 0x35);
        QPalette p;
        p.setColor(QPalette::Window, surfaceDark());
        p.setColor(QPalette::WindowText, textOnDark());
        p.setColor(QPalette::Base, base);
        p.setColor(QPalette::AlternateBase, QColor(0x24, 0x27, 0x2E));
        p.setColor(QPalette::Text, textOnDark());
        p.setColor(QPalette::PlaceholderText, textSecondary());
        p.setColor(QPalette::Button, raised);
        p.setColor(QPalette::ButtonText, textOnDark());
        p.setColor(QPalette::BrightText, Qt::white);
        p.setColor(QPalette::ToolTipBase, raised);
        p.setColor(QPalette::ToolTipText, textOnDark());
        p.setColor(QPalette::Highlight, highlight());
        p.setColor(QPalette::HighlightedText, Qt::white);
        p.setColor(QPalette::Link, highlight());
        p.setColor(QPalette::LinkVisited, highlight());
        // These five roles shade raised and sunken edges and must keep falling in brightness from
        // Light to Shadow, with the button colour between Midlight and Mid.
        p.setColor(QPalette::Light, QColor(0x3A, 0x3F, 0x48));
        p.setColor(QPalette::Midlight, QColor(0x32, 0x36, 0x3E));
        p.setColor(QPalette::Mid, QColor(0x24, 0x27, 0x2D));
        p.setColor(QPalette::Dark, QColor(0x10, 0x12, 0x15));
        p.setColor(QPalette::Shadow, QColor(0x08, 0x09, 0x0B));
        // darker(140) divides the brightness by 1.4, here from 172 to about 123.
        const QColor disabledText = textSecondary().darker(140);
        // Setting a role without a group fills all groups, so the disabled colours have to come
        // after the general ones or they would be overwritten.
        p.setColor(QPalette::Disabled, QPalette::WindowText, disabledText);
        p.setColor(QPalette::Disabled, QPalette::Text, disabledText);
        p.setColor(QPalette::Disabled, QPalette::ButtonText, disabledText);
        p.setColor(QPalette::Disabled, QPalette::Highlight, subtle());
        return p;
    }();
    return palette;
}

void applyTo(QApplication& application)
{
    // An unknown style name gives null, and the current style then stays. The application takes
    // ownership of the style.
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) {
        QApplication::setStyle(fusion);
    }
    application.setPalette(darkPalette());
    // Symbols come from the freedesktop icon theme that setup installs. Outside
    // a desktop that names its own theme Qt looks for none, and without a
    // platform theme it does not even search the system's icon folders.
    QStringList searchPaths = QIcon::themeSearchPaths();
    for (const QString& data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        // A data folder such as /usr/share adds /usr/share/icons. Paths already listed keep their
        // place in front, and none is added twice, so a repeated call does not lengthen the list.
        const QString icons = data + QStringLiteral("/icons");
        if (!searchPaths.contains(icons)) {
            searchPaths.append(icons);
        }
    }
    QIcon::setThemeSearchPaths(searchPaths);
    // "hicolor" is the common fallback theme and not a choice of the desktop, so it counts like an
    // empty name. Another name is left alone.
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor")) {
        QIcon::setThemeName(QStringLiteral("breeze-dark"));
    }
}

} // namespace vorlane::Theme
