/*
 * Creates overlay layers with their starting place and width, names them for display and converts
 * them to and from JSON. The kind of a layer is the alternative held by its content variant, and
 * title, encode and decodeLayerContent each branch on it. A new kind therefore has to be added to
 * all three, with the same case key in encoding and decoding.
 */
#include "Model/Layer.h"

#include "Foundation/Json.h"
#include "Foundation/Tr.h"

namespace vorlane {

namespace {

// Each call draws a fresh id, so two layers made from the same arguments still differ.
Layer made(Layer::Content content, RelativePoint position, double width)
{
    return Layer{QUuid::createUuid(), std::move(content), position, width, LayerAnimation{}};
}

} // namespace

Layer Layer::text(const QString& text)
{
    return made(Text{TextStyle{text}}, RelativePoint::center, 0.6);
}

Layer Layer::image(const QUuid& mediumID)
{
    return made(Image{mediumID}, RelativePoint::center, 0.3);
}

Layer Layer::logo()
{
    return made(Logo{}, RelativePoint{0.5, 0.18}, 0.35);
}

Layer Layer::qrCode(const QString& text)
{
    return made(QRCode{QRCodeStyle{text}}, RelativePoint{0.88, 0.8}, 0.16);
}

Layer Layer::clock(const ClockStyle& style)
{
    return made(Clock{style}, RelativePoint{0.5, 0.85}, 0.8);
}

// Kinds are tested one by one and the logo is what remains, so a kind added without its own branch
// would be listed as the logo.
QString Layer::title() const
{
    if (const auto* text = std::get_if<Text>(&content)) {
        // Not trimmed: a text of blanks is its own title.
        return text->style.text.isEmpty() ? vtr("Leerer Text") : text->style.text;
    }
    if (std::holds_alternative<Image>(content)) {
        return vtr("Bild");
    }
    if (const auto* code = std::get_if<QRCode>(&content)) {
        // The title is the code's payload, not the typed text as such; the fixed name appears only
        // when the style reports no content.
        return code->style.hasContent() ? code->style.payload() : vtr("Leerer QR-Code");
    }
    if (const auto* clock = std::get_if<Clock>(&content)) {
        return vorlane::title(clock->style.mode);
    }
    return vtr("Vorlane-Logo");
}

void encode(JsonWriter& out, const Layer::Content& content)
{
    if (const auto* text = std::get_if<Layer::Text>(&content)) {
        out.setUnlabelledCase("text", text->style);
    } else if (const auto* image = std::get_if<Layer::Image>(&content)) {
        out.setUnlabelledCase("image", image->mediumID);
    } else if (std::holds_alternative<Layer::Logo>(content)) {
        // The logo has nothing to store, yet it is written with an empty object so that it has the
        // same keyed form as the other cases.
        out.setCase("logo", QJsonObject());
    } else if (const auto* code = std::get_if<Layer::QRCode>(&content)) {
        out.setUnlabelledCase("qrCode", code->style);
    } else {
        // Only the clock is left here. With another alternative in the variant, std::get would
        // throw std::bad_variant_access.
        out.setUnlabelledCase("clock", std::get<Layer::Clock>(content).style);
    }
}

Layer::Content decodeLayerContent(const JsonReader& in)
{
    const QString key = in.caseKey({"text", "image", "logo", "qrCode", "clock"});
    const JsonReader payload = in[key];
    if (key == QLatin1StringView("text")) {
        return Layer::Text{payload.object("_0", decodeTextStyle)};
    }
    if (key == QLatin1StringView("image")) {
        return Layer::Image{payload.uuid("_0")};
    }
    if (key == QLatin1StringView("logo")) {
        payload.keys(); // a case without payload is still an object
        return Layer::Logo{};
    }
    if (key == QLatin1StringView("qrCode")) {
        return Layer::QRCode{payload.object("_0", decodeQRCodeStyle)};
    }
    // The four other keys have returned by now, which leaves "clock" from the list given to
    // caseKey.
    return Layer::Clock{payload.object("_0", decodeClockStyle)};
}

void encode(JsonWriter& out, const Layer& layer)
{
    out.set("id", layer.id);
    out.set("content", layer.content);
    out.set("position", layer.position);
    out.set("width", layer.width);
    out.set("animation", layer.animation);
}

Layer decodeLayer(const JsonReader& in)
{
    Layer layer;
    layer.id = in.uuid("id");
    layer.content = in.object("content", decodeLayerContent);
    // The fallbacks for position, width and animation repeat the defaults of the struct, so a
    // layer stored without them equals one that never changed them. Changing a default there means
    // changing it here too.
    layer.position = in.objectOr("position", decodeRelativePoint, RelativePoint::center);
    layer.width = in.numberOr("width", 0.6);
    layer.animation = in.objectOr("animation", decodeLayerAnimation, LayerAnimation{});
    return layer;
}

} // namespace vorlane
