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
    }
}
