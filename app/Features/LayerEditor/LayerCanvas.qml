import QtQuick
import Vorlane

// The layer editor's picture: the cue's medium and its layers as the output
// draws them, with an outline around every layer. Clicks and drags are the
// widget's.
Item {
    id: root
    property LayerCanvasScene scene

    Item {
        id: picture
        objectName: "picture"
        width: Math.min(root.width, root.height * 16 / 9)
        height: width * 9 / 16
        anchors.centerIn: parent
        clip: true

        Rectangle {
            anchors.fill: parent
            color: "black"
        }
        MediaView {
            anchors.fill: parent
            services: root.scene ? root.scene.services : null
            frame: root.scene && root.scene.hasMedium ? root.scene.frame : null
            isMuted: true
        }
        LayerOverlay {
            objectName: "overlay"
            anchors.fill: parent
            services: root.scene ? root.scene.services : null
            frame: root.scene ? root.scene.frame : null
            startedAt: root.scene ? root.scene.startedAt : NaN
            settlesAfter: root.scene ? root.scene.settlesAfter : NaN
            showsPlaceholder: true
        }
        Repeater {
            model: root.scene ? root.scene.outlines : []
            delegate: Rectangle {
                required property var modelData
                x: modelData.x
                y: modelData.y
                width: modelData.width
                height: modelData.height
                color: "transparent"
                border.width: modelData.selected ? 2 : 1
                border.color: modelData.selected ? root.scene.highlight : Qt.rgba(1, 1, 1, 0.25)
            }
        }
        // Rounds the picture's corners off: a frame in the surrounding
        // colour whose inner edge has the corner radius. Drawn over the
        // picture rather than masking it, so it needs no shader effect and
        // looks alike on every scene-graph backend.
        Rectangle {
            readonly property real corner: 8
            anchors.fill: parent
            anchors.margins: -corner
            radius: 2 * corner
            color: "transparent"
            border.width: corner
            border.color: root.scene ? root.scene.surround : "black"
            antialiasing: true
        }
    }
}
