/*
 * Trims a layer's text into what the code will hold, decides whether that is worth drawing, and
 * carries the style to and from JSON. The stored text keeps its outer white space, as trimming
 * happens on each call of payload().
 */
#include "Model/QRCodeStyle.h"

#include "Foundation/Json.h"

namespace vorlane {

QString QRCodeStyle::payload() const
{
    return text.trimmed();
}

bool QRCodeStyle::hasContent() const
{
    const QString code = payload();
    if (code.isEmpty()) {
        return false;
    }
    const QString lower = code.toLower();
    return lower != QLatin1StringView("http://") && lower != QLatin1StringView("https://");
}

void encode(JsonWriter& out, const QRCodeStyle& style)
{
    out.set("text", style.text);
    out.set("correction", style.correction);
    out.set("foreground", style.foreground);
    out.set("background", style.background);
}

QRCodeStyle decodeQRCodeStyle(const JsonReader& in)
{
    QRCodeStyle style;
    style.text = in.stringOr("text", QString());
    style.correction = in.enumerationOr("correction", QRCodeStyle::Correction::medium);
    style.foreground = in.objectOr("foreground", decodeRGBAColor, RGBAColor::black);
    style.background = in.optionalObject("background", decodeRGBAColor);
    return style;
}

} // namespace vorlane
