/*
 * Finds, checks and stores what a web page medium opens. For local files, contentRoot finds the
 * folder, htmlFiles lists candidates and entryFile picks one; sorting keeps the file system's
 * listing order from deciding the result. For a network page, liveURL completes typed text and
 * lets isAllowedLiveURL accept or refuse it. The encode and decode functions form pairs that must
 * agree on keys, case names and defaults.
 */
#include "Model/WebPage.h"

#include "Foundation/Json.h"

#include <QDir>
#include <QFileInfo>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace vorlane {

namespace {

// UTF-16 units reordered so that comparing them compares code points: a
// surrogate (a character above U+FFFF) must sort after U+E000…U+FFFF.
char16_t codePointKey(char16_t unit)
{
    // E000…FFFF moves down to D800…F7FF, which frees F800…FFFF for the surrogates moved up below.
    // The mapping stays one to one, so two different units never share a key.
    if (unit >= 0xE000) {
        return static_cast<char16_t>(unit - 0x800);
    }
    if (unit >= 0xD800) {
        return static_cast<char16_t>(unit + 0x2000);
    }
    return unit;
}

bool codePointLess(const QString& a, const QString& b)
{
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        const char16_t left = a[i].unicode();
        const char16_t right = b[i].unicode();
        // The first differing unit decides. U+FF5E against U+1F600 compares FF5E with the
        // surrogate D83D; their keys F75E and F83D put the emoji last, where the raw units would
        // put it first.
        if (left != right) {
            return codePointKey(left) < codePointKey(right);
        }
    }
    return a.size() < b.size();
}

void sortByCodePoints(QStringList& names)
{
    std::sort(names.begin(), names.end(), codePointLess);
}

// The part after the last dot of the last path component, lower-cased.
QString lowerExtension(const QString& name)
{
    const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A dot before the last slash belongs to a folder: "site.v2/readme" has its dot at 4 and its
    // slash at 7, so it has no extension.
    if (dot < 0 || dot < slash) {
        return {};
    }
    return name.mid(dot + 1).toLower();
}

bool isHtmlName(const QString& name)
{
    const QString extension = lowerExtension(name);
    return extension == QLatin1StringView("html") || extension == QLatin1StringView("htm");
}

bool isHidden(const QString& name)
{
    return name.startsWith(QLatin1Char('.'));
}

constexpr QDir::Filters allEntries = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;

} // namespace

QString leadingGraphemes(const QString& text, qsizetype count)
{
    // Every cluster holds at least one UTF-16 unit.
    if (text.size() <= count) {
        return text;
    }
    if (count <= 0) {
        return {};
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (qsizetype clusters = 0; clusters < count; ++clusters) {
        end = finder.toNextBoundary();
        // toNextBoundary gives -1 once the end is passed, so text with fewer clusters than count
        // comes back whole.
        if (end < 0) {
            return text;
        }
    }
    return text.left(end);
}

WebPage WebPage::loadSettings() const
{
    // Copying keeps an overlong style sheet whole, since the shortening happens on assignment from
    // a QString. Pages that differ just in zoom give equal results, while a changed customCSS or
    // allowsAudio still shows.
    WebPage settings = *this;
    settings.fallbackImageID.reset();
    settings.zoom = 1.0;
    settings.scrollX = 0;
    settings.scrollY = 0;
    return settings;
}

bool WebPage::isAllowedLiveURL(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return (scheme == QLatin1StringView("http") || scheme == QLatin1StringView("https")) && !url.host().isEmpty();
}

std::optional<QUrl> WebPage::liveURL(const QString& typed)
{
    // QString::trimmed drops the same white space and line breaks that
    // QChar::isSpace names, so the two steps agree on what a blank is.
    QString text = typed.trimmed();
    if (text.isEmpty()) {
        return std::nullopt;
    }
    if (std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSpace(); })) {
        return std::nullopt;
    }
    if (!text.contains(QLatin1StringView("://"))) {
        text.prepend(QLatin1StringView("https://"));
    }
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || !isAllowedLiveURL(url)) {
        return std::nullopt;
    }
    return url;
}

std::optional<QString> WebPage::entryFile(const QStringList& names)
{
    QStringList pages;
    for (const QString& name : names) {
        if (isHtmlName(name)) {
            pages.append(name);
        }
    }
    // The order decides between several index pages: "index.htm" beats "index.html" as the shorter
    // one, and "INDEX.html" beats both because capitals sort first.
    sortByCodePoints(pages);
    for (const QString& page : pages) {
        const QString lower = page.toLower();
        if (lower == QLatin1StringView("index.html") || lower == QLatin1StringView("index.htm")) {
            return page;
        }
    }
    if (pages.size() == 1) {
        return pages.first();
    }
    return std::nullopt;
}

QStringList WebPage::htmlFiles(const QString& folder, qsizetype limit, qsizetype maxVisited)
{
    const QString base = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    const QFileInfo root(base);
    if (!root.isDir() || !root.isReadable()) {
        return {};
    }

    // Depth first, each folder's entries in name order (deterministic, unlike
    // the raw directory order); a folder's contents follow its own entry.
    struct Frame {
        QFileInfoList entries;
        qsizetype next = 0;
        QString relative; // "" or "sub/"
    };
    std::vector<Frame> stack;
    stack.push_back({QDir(base).entryInfoList(allEntries, QDir::Name), 0, QString()});
    QStringList result;
    qsizetype visited = 0;
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next >= frame.entries.size()) {
            stack.pop_back();
            continue;
        }
        // Copied, with next already advanced, because the push_back below may reallocate the stack
        // and leave frame dangling. Nothing may read frame after that push.
        const QFileInfo entry = frame.entries.at(frame.next++);
        if (isHidden(entry.fileName())) {
            continue;
        }
        // Hidden entries use up none of maxVisited, but folders and files that are not HTML do.
        // Stopping keeps what was found so far, so the walk order, not the final sort, settles
        // which files make it in.
        if (result.size() >= limit || visited >= maxVisited) {
            break;
        }
        ++visited;
        const QString relative = frame.relative + entry.fileName();
        if (entry.isDir()) {
            // A link to a folder may lead back up the tree or out of the page.
            if (!entry.isSymLink()) {
                stack.push_back({QDir(entry.filePath()).entryInfoList(allEntries, QDir::Name), 0,
                    relative + QLatin1Char('/')});
            }
        } else if (isHtmlName(relative)) {
            result.append(relative);
        }
    }
    // The walk meets "a/x.html" before "a.html", because folder "a" sorts first among its
    // siblings; as whole paths "a.html" comes first, since a dot sorts before a slash.
    sortByCodePoints(result);
    return result;
}

QString WebPage::contentRoot(const QString& folder, int maxDepth)
{
    QString current = folder;
    for (int depth = 0; depth < maxDepth; ++depth) {
        QStringList names = QDir(current).entryList(allEntries);
        names.removeIf([](const QString& name) { return isHidden(name) || name == QLatin1StringView("__MACOSX"); });
        if (entryFile(names)) {
            return current;
        }
        if (names.size() != 1) {
            return current;
        }
        const QFileInfo only(QDir(current).filePath(names.first()));
        if (!only.isDir() || only.isSymLink()) {
            return current;
        }
        current = only.filePath();
    }
    // The folder reached by the last permitted step is returned unexamined: with maxDepth 1, a
    // folder holding just the sub-folder "a" gives "a", whatever is in it. A result is therefore
    // no proof of an entry file.
    return current;
}

void encode(JsonWriter& out, const WebPage::Source& source)
{
    if (const auto* package = std::get_if<WebPage::Package>(&source)) {
        JsonWriter payload;
        payload.set("entry", package->entry);
        out.setCase("package", std::move(payload));
    } else {
        // The fully encoded form has spaces and non-ASCII characters escaped, which the strict
        // parsing in decodeWebPageSource needs to read the address back.
        out.setUnlabelledCase("live", std::get<WebPage::Live>(source).url.toString(QUrl::FullyEncoded));
    }
}

WebPage::Source decodeWebPageSource(const JsonReader& in)
{
    const QString key = in.caseKey({"package", "live"});
    const JsonReader payload = in[key];
    if (key == QLatin1StringView("package")) {
        return WebPage::Package{payload.string("entry")};
    }
    const JsonReader address = payload["_0"];
    const QString text = address.toString();
    const QUrl url(text, QUrl::StrictMode);
    if (text.isEmpty() || !url.isValid()) {
        address.fail(DecodingError::Kind::dataCorrupted, QStringLiteral("Invalid URL string."));
    }
    return WebPage::Live{url};
}

void encode(JsonWriter& out, const WebPage& page)
{
    out.set("source", page.source);
    out.set("fallbackImageID", page.fallbackImageID);
    // The values left out here and below must equal the defaults decodeWebPage fills in, or a
    // stored page would come back changed.
    if (page.zoom.value() != 1.0) {
        out.set("zoom", page.zoom);
    }
    if (page.scrollX.value() != 0) {
        out.set("scrollX", page.scrollX);
    }
    if (page.scrollY.value() != 0) {
        out.set("scrollY", page.scrollY);
    }
    if (!page.customCSS.isEmpty()) {
        out.set("customCSS", page.customCSS.text());
    }
    if (page.allowsAudio) {
        out.set("allowsAudio", true);
    }
}

WebPage decodeWebPage(const JsonReader& in)
{
    WebPage page{in.object("source", decodeWebPageSource), in.optionalUuid("fallbackImageID")};
    // Zoom and scrolling are clamped on reading as well: a page never starts at
    // an offset or zoom the editor could not produce.
    page.zoom = in.numberOr("zoom", 1.0);
    page.scrollX = in.integerOr("scrollX", 0);
    page.scrollY = in.integerOr("scrollY", 0);
    // Plain assignment would cut a sheet of 25000 characters to 20000, and saving the page again
    // would lose the rest.
    page.customCSS.setRaw(in.stringOr("customCSS", QString()));
    page.allowsAudio = in.booleanOr("allowsAudio", false);
    return page;
}

} // namespace vorlane
