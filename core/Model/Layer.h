#pragma once

#include "Foundation/SharedValue.h"
#include "Model/ClockStyle.h"
#include "Model/LayerAnimation.h"
#include "Model/QRCodeStyle.h"
#include "Model/RelativePoint.h"
#include "Model/TextStyle.h"

#include <QString>
#include <QUuid>

#include <variant>

namespace vorlane {
class JsonReader;
class JsonWriter;

// Something drawn over a cue's picture: a text, an image medium, the word mark,
// a QR code or a clock. It is placed by its centre in unit coordinates of the
// output and sized by its width as a share of the output's width; nothing clamps
// either.
struct Layer {
    struct Text {
        TextStyle style;
        friend bool operator==(const Text&, const Text&) = default;
    };
    // An image medium of the project, by id; the id stays when the medium goes.
    struct Image {
        QUuid mediumID;
        friend bool operator==(const Image&, const Image&) = default;
    };
    // The product's word mark.
    struct Logo {
        friend bool operator==(const Logo&, const Logo&) = default;
    };
    struct QRCode {
        QRCodeStyle style;
        friend bool operator==(const QRCode&, const QRCode&) = default;
    };
    struct Clock {
        ClockStyle style;
        friend bool operator==(const Clock&, const Clock&) = default;
    };
    using Content = std::variant<Text, Image, Logo, QRCode, Clock>;

    QUuid id; // identity within its cue; never changed once made
    Content content;
    RelativePoint position = RelativePoint::center;
    double width = 0.6;
    LayerAnimation animation;

    // New layers with a new random id, the default animation and the place and
    // width each kind starts with.
    static Layer text(const QString& text); // centre, 0.6, default text style
    static Layer image(const QUuid& mediumID); // centre, 0.3
    static Layer logo(); // (0.5, 0.18), 0.35
    static Layer qrCode(const QString& text); // (0.88, 0.8), 0.16, black on white
    static Layer clock(const ClockStyle& style); // (0.5, 0.85), 0.8

    // The name under which the layer editor lists the layer.
    QString title() const;

    friend bool operator==(const Layer&, const Layer&) = default;
};

void encode(JsonWriter& out, const Layer::Content& content);
Layer::Content decodeLayerContent(const JsonReader& in); // throws DecodingError
void encode(JsonWriter& out, const Layer& layer);
// Only "id" and "content" are required.
Layer decodeLayer(const JsonReader& in); // throws DecodingError

// A layer as cues and compiled shows hold it: copying a cue, a project or a
// show shares its layers instead of copying them, and a layer is copied only
// when one holder changes it (edit()).
using SharedLayer = SharedValue<Layer>;
inline void encode(JsonWriter& out, const SharedLayer& layer)
{
    encode(out, *layer);
}

} // namespace vorlane
