#pragma once

#include "Foundation/RawEnum.h"
#include "Model/WebPage.h"

#include <QString>
#include <QUuid>

#include <optional>

class QMimeType;

namespace vorlane {
class JsonReader;
class JsonWriter;

// One item of the media library. id, kind and fileName are fixed once the
// medium is made: every reference to it is its id, and giving it another file
// makes a new value (renamed), never an in-place change.
struct Medium {
    enum class Kind { image, video, audio, web };

    QUuid id;
    Kind kind = Kind::image;
    QString fileName; // inside the package's media folder; empty for a live web page
    QString displayName; // what the operator sees; a cue without a name shows it
    std::optional<WebPage> web; // the settings of a web medium, none for other kinds

    // The medium names a file: its name is one path component. A name that
    // would reach out of the media folder ("../x", "a/b", "..") names no file.
    bool hasFile() const;
    // The path of the medium's file inside mediaFolder; none without a file.
    std::optional<QString> filePath(const QString& mediaFolder) const;
    Medium renamed(const QString& newFileName) const;

    // Shown for the cue's still duration instead of for the medium's length.
    static bool isStill(Kind kind) { return kind == Kind::image || kind == Kind::web; }
    // The kind of a file's content type, testing image, then video, then audio;
    // none for anything else. A web medium never comes from a content type.
    static std::optional<Kind> kindOf(const QMimeType& type);
    // The kind of a file by its name and, where that is ambiguous, its content.
    static std::optional<Kind> kindOfFile(const QString& path);

    friend bool operator==(const Medium&, const Medium&) = default;
};

inline constexpr RawName<Medium::Kind> mediumKindNames[] = {
    {Medium::Kind::image, "image"},
    {Medium::Kind::video, "video"},
    {Medium::Kind::audio, "audio"},
    {Medium::Kind::web, "web"},
};
constexpr std::span<const RawName<Medium::Kind>> rawNames(Medium::Kind)
{
    return mediumKindNames;
}

void encode(JsonWriter& out, const Medium& medium);
Medium decodeMedium(const JsonReader& in); // throws DecodingError

} // namespace vorlane
