import QtQuick
import Vorlane

// One cue's picture: its medium with its layers above, both dimmed together by
// the level of a fade control cue, linearly over the fade's duration.
Item {
    id: root
    property RenderServices services
    property FrameContent frame

    opacity: frame ? frame.levelOpacity : 1
    Behavior on opacity {
        NumberAnimation {
            duration: root.frame ? root.frame.levelFadeSeconds * 1000 : 0
            easing.type: Easing.Linear
        }
    }

    MediaView {
        anchors.fill: parent
        services: root.services
        frame: root.frame
    }
    LayerOverlay {
        anchors.fill: parent
        services: root.services
        frame: root.frame
    }
}
