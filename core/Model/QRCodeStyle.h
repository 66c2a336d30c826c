#pragma once

#include "Foundation/RawEnum.h"
#include "Model/RGBAColor.h"

#include <QString>

#include <optional>

namespace vorlane {
class JsonReader;
class JsonWriter;

// The content of a QR code layer.
struct QRCodeStyle {
    // The error-correction levels of the QR code standard.
    enum class Correction { low, medium, quartile, high };

    QString text; // usually a web address
    Correction correction = Correction::medium;
    RGBAColor foreground = RGBAColor::black;
    // None means transparent. A style built in code gets white; one read from a
    // file without the key gets none.
    std::optional<RGBAColor> background = RGBAColor::white;

    // What the code encodes: the text without white space and line breaks at
    // both ends.
    QString payload() const;
    // False for an empty payload and for a bare "http://" or "https://" in any
    // letter case, as a new layer holds: the views draw no code for it.
    bool hasContent() const;

    friend bool operator==(const QRCodeStyle&, const QRCodeStyle&) = default;
};

// The raw values are the level letters the code generator takes.
inline constexpr RawName<QRCodeStyle::Correction> qrCorrectionNames[] = {
    {QRCodeStyle::Correction::low, "L"},
    {QRCodeStyle::Correction::medium, "M"},
    {QRCodeStyle::Correction::quartile, "Q"},
    {QRCodeStyle::Correction::high, "H"},
};
constexpr std::span<const RawName<QRCodeStyle::Correction>> rawNames(QRCodeStyle::Correction)
{
    return qrCorrectionNames;
}

void encode(JsonWriter& out, const QRCodeStyle& style);
// Every key may be absent: empty text, medium correction, black, no background.
QRCodeStyle decodeQRCodeStyle(const JsonReader& in); // throws DecodingError

} // namespace vorlane
