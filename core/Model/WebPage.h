#pragma once

#include "Foundation/Clamped.h"

#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include <optional>
#include <variant>

namespace vorlane {
class JsonReader;
class JsonWriter;

// The extra style sheet of a web page. Assignment keeps at most Max
// user-perceived characters (grapheme clusters, so an accent or an emoji
// sequence is never cut in half); construction and setRaw keep the text whole,
// so that a longer sheet read from a file survives until it is next assigned.
template <qsizetype Max>
class LimitedText {
public:
    static constexpr qsizetype maxLength = Max;

    LimitedText() = default;
    LimitedText(QString raw) : m_text(std::move(raw)) {} // NOLINT: stores raw by design

    LimitedText& operator=(const QString& text);
    LimitedText& operator+=(QStringView more)
    {
        QString joined = m_text;
        joined.append(more);
        return *this = joined;
    }

    void setRaw(QString raw) { m_text = std::move(raw); }
    const QString& text() const { return m_text; }
    operator const QString&() const { return m_text; } // NOLINT: reads as the plain text
    bool isEmpty() const { return m_text.isEmpty(); }

    friend bool operator==(const LimitedText&, const LimitedText&) = default;

private:
    QString m_text;
};

// The first `count` grapheme clusters of text (all of it when it has fewer).
QString leadingGraphemes(const QString& text, qsizetype count);

template <qsizetype Max>
LimitedText<Max>& LimitedText<Max>::operator=(const QString& text)
{
    m_text = leadingGraphemes(text, Max);
    return *this;
}

// How a web medium is loaded and shown. zoom, scrollX and scrollY are clamped on
// assignment and when read from a file; customCSS is shortened on assignment.
struct WebPage {
    static constexpr double loadTimeout = 10.0;
    static constexpr ClosedRange<double> zoomRange{0.25, 4.0};
    static constexpr ClosedRange<qint64> scrollRange{0, 100000}; // CSS pixels
    static constexpr qsizetype maxCSSLength = 20000;

    // The page's files are the medium's folder inside the package; entry is the
    // relative path of the HTML file to open.
    struct Package {
        QString entry;
        friend bool operator==(const Package&, const Package&) = default;
    };
    // An absolute http or https address loaded from the network.
    struct Live {
        QUrl url;
        friend bool operator==(const Live&, const Live&) = default;
    };
    using Source = std::variant<Package, Live>;

    Source source;
    std::optional<QUuid> fallbackImageID; // an image shown when the page cannot be
    Clamped<zoomRange.lower, zoomRange.upper> zoom = 1.0;
    Clamped<scrollRange.lower, scrollRange.upper> scrollX = 0; // CSS pixels
    Clamped<scrollRange.lower, scrollRange.upper> scrollY = 0;
    LimitedText<maxCSSLength> customCSS;
    bool allowsAudio = false;

    bool isLive() const { return std::holds_alternative<Live>(source); }
    // What loading depends on: the same page without fallback, zoom and scrolling.
    WebPage loadSettings() const;

    // The scheme is http or https (any letter case) and the host is not empty.
    static bool isAllowedLiveURL(const QUrl& url);
    // The address an operator meant: trimmed, no blanks inside, "https://" put in
    // front when no scheme is given; none unless it is an allowed live address.
    static std::optional<QUrl> liveURL(const QString& typed);
    // The page to open among file names: an index page, else the only HTML file.
    static std::optional<QString> entryFile(const QStringList& names);
    // HTML files below folder as sorted relative paths ("sub/page.html"). Hidden
    // entries are skipped and symbolic links to folders not followed; at most
    // limit results and maxVisited visited entries. Unreadable: empty.
    static QStringList htmlFiles(const QString& folder, qsizetype limit, qsizetype maxVisited);
    // The folder of an unpacked page archive that really holds the page: steps
    // down through single sub-folders (ignoring hidden names and "__MACOSX")
    // until an entry file shows up, at most maxDepth times.
    static QString contentRoot(const QString& folder, int maxDepth);

    friend bool operator==(const WebPage&, const WebPage&) = default;
};

void encode(JsonWriter& out, const WebPage::Source& source);
WebPage::Source decodeWebPageSource(const JsonReader& in);
void encode(JsonWriter& out, const WebPage& page); // writes only fields off their defaults
WebPage decodeWebPage(const JsonReader& in); // all decoders throw DecodingError

} // namespace vorlane
