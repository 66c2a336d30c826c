import QtQuick
import Vorlane

// One cue's picture: its medium with its layers above, both dimmed together by
// the level of a fade control cue, linearly over the fade's duration.
Item {
    id: root
    property RenderServices services
    property FrameContent frame
    readonly property bool isPictureReady: media.isPictureReady

    opacity: level.value
    TimedFade {
        id: level
        seconds: root.frame ? root.frame.levelFadeSeconds : 0
        isLinear: true
        target: root.frame ? root.frame.levelOpacity : 1
    }

    MediaView {
        id: media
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
