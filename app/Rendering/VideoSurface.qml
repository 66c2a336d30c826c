import QtQuick
import QtMultimedia
import Vorlane

// The picture of a video cue. Until video playback exists this shows generated
// frames through a real video output, so the whole road of a decoded picture
// (cut-out, corner pin, soft edges) is already taken; it never reports an end.
Item {
    id: root
    property url url
    property FrameContent frame
    // The output and content it shows; surfaces with an equal key share a source.
    property string sharedOutputID
    property string sharedContentID
    property bool fills: false
    property bool isMuted: false
    property bool isPaused: false
    signal finished()

    VideoOutput {
        id: output
        anchors.fill: parent
        fillMode: root.fills ? VideoOutput.PreserveAspectCrop : VideoOutput.PreserveAspectFit
    }
    StandInVideoFeed {
        videoSink: output.videoSink
    }
}
