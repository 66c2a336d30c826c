import QtQuick
import Vorlane

// The layers of a frame in drawing order, each centred on its position, moved
// by the frame's animation clock.
AnimationClock {
    id: clock
    property FrameContent frame
    // The layer editor's canvas marks a QR code without content; outputs never.
    property bool showsPlaceholder: false

    startedAt: frame ? frame.animationStart : NaN
    settlesAfter: frame ? frame.settleTime : NaN

    Repeater {
        model: clock.frame ? clock.frame.layers : []
        delegate: LayerView {
            id: layerView
            required property LayerModel modelData
            layerModel: modelData
            time: clock.time
            canvasWidth: clock.width
            canvasHeight: clock.height

            Loader {
                anchors.centerIn: parent
                sourceComponent: {
                    switch (layerView.layerModel.kind) {
                    case LayerModel.Text: return textLayer
                    case LayerModel.Clock: return clockLayer
                    case LayerModel.QRCode: return codeLayer
                    case LayerModel.Image: return imageLayer
                    case LayerModel.Logo: return logoLayer
                    }
                    return null
                }
            }
            Component {
                id: textLayer
                TextLayerView {
                    layerModel: layerView.layerModel
                    scaleFactor: layerView.typeScale
                    maxWidth: layerView.contentWidth
                    reveal: layerView.reveal
                }
            }
            Component {
                id: clockLayer
                TextLayerView {
                    layerModel: layerView.layerModel
                    scaleFactor: layerView.typeScale
                    maxWidth: layerView.contentWidth
                    clockText: ticker.hasText ? ticker.text : ""
                    ClockText {
                        id: ticker
                        services: clock.services
                        layerModel: layerView.layerModel
                    }
                }
            }
            Component {
                id: codeLayer
                QRCodeLayerView {
                    services: clock.services
                    layerModel: layerView.layerModel
                    layerWidth: layerView.contentWidth
                    showsPlaceholder: clock.showsPlaceholder
                }
            }
            Component {
                id: imageLayer
                StillImageView {
                    services: clock.services
                    url: layerView.layerModel.imageUrl
                    width: layerView.contentWidth
                    height: hasImage && implicitWidth > 0 ? width * implicitHeight / implicitWidth : 0
                }
            }
            Component {
                id: logoLayer
                WordmarkView {
                    fontSize: layerView.contentWidth / 3.98
                }
            }
        }
    }
}
