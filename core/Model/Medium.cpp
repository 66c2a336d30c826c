#include "Model/Medium.h"

#include "Foundation/FileName.h"
#include "Foundation/Json.h"

#include <QDir>
#include <QMimeDatabase>
#include <QMimeType>

#include <algorithm>

namespace vorlane {

namespace {

// The type or one of the types it derives from is of the given top-level kind
// ("image/"), as a content type conforms to the general type.
bool conformsTo(const QMimeType& type, QLatin1StringView prefix)
{
    if (type.name().startsWith(prefix)) {
        return true;
    }
    const QStringList ancestors = type.allAncestors();
    return std::any_of(ancestors.cbegin(), ancestors.cend(), [&](const QString& name) { return name.startsWith(prefix); });
}

} // namespace

Medium::Medium(QUuid id, Kind kind, QString fileName, QString displayName, std::optional<WebPage> web)
    : displayName(std::move(displayName))
    , web(std::move(web))
    , m_id(id)
    , m_kind(kind)
    , m_fileName(std::move(fileName))
{
}

bool Medium::hasFile() const
{
    return isSinglePathComponent(m_fileName);
}

std::optional<QString> Medium::filePath(const QString& mediaFolder) const
{
    if (!hasFile()) {
        return std::nullopt;
    }
    return QDir(mediaFolder).filePath(m_fileName);
}

Medium Medium::renamed(const QString& fileName) const
{
    return Medium(m_id, m_kind, fileName, displayName, web);
}

std::optional<Medium::Kind> Medium::kindOf(const QMimeType& type)
{
    if (!type.isValid()) {
        return std::nullopt;
    }
    if (conformsTo(type, QLatin1StringView("image/"))) {
        return Kind::image;
    }
    if (conformsTo(type, QLatin1StringView("video/"))) {
        return Kind::video;
    }
    if (conformsTo(type, QLatin1StringView("audio/"))) {
        return Kind::audio;
    }
    return std::nullopt;
}

std::optional<Medium::Kind> Medium::kindOfFile(const QString& path)
{
    return kindOf(QMimeDatabase().mimeTypeForFile(path));
}

void encode(JsonWriter& out, const Medium& medium)
{
    out.set("id", medium.id());
    out.set("kind", medium.kind());
    out.set("fileName", medium.fileName());
    out.set("displayName", medium.displayName);
    out.set("web", medium.web);
}

Medium decodeMedium(const JsonReader& in)
{
    // One key after the other, so that the first bad key is the one reported.
    const QUuid id = in.uuid("id");
    const Medium::Kind kind = in.enumeration<Medium::Kind>("kind");
    QString fileName = in.string("fileName");
    QString displayName = in.string("displayName");
    return Medium(id, kind, std::move(fileName), std::move(displayName), in.optionalObject("web", decodeWebPage));
}

} // namespace vorlane
