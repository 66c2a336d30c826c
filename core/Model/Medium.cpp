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

bool Medium::hasFile() const
{
    return isSinglePathComponent(fileName);
}

std::optional<QString> Medium::filePath(const QString& mediaFolder) const
{
    if (!hasFile()) {
        return std::nullopt;
    }
    return QDir(mediaFolder).filePath(fileName);
}

Medium Medium::renamed(const QString& newFileName) const
{
    Medium result = *this;
    result.fileName = newFileName;
    return result;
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
    out.set("id", medium.id);
    out.set("kind", medium.kind);
    out.set("fileName", medium.fileName);
    out.set("displayName", medium.displayName);
    out.set("web", medium.web);
}

Medium decodeMedium(const JsonReader& in)
{
    Medium medium;
    medium.id = in.uuid("id");
    medium.kind = in.enumeration<Medium::Kind>("kind");
    medium.fileName = in.string("fileName");
    // A project from elsewhere may carry names that read reversed or break
    // the media list's lines.
    medium.displayName = cleanedDisplayName(in.string("displayName"));
    medium.web = in.optionalObject("web", decodeWebPage);
    return medium;
}

} // namespace vorlane
