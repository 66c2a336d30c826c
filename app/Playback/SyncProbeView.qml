import QtQuick
import QtMultimedia

// One window of the sync measuring mode: the video fitted on black.
Rectangle {
    color: "black"
    property alias videoSink: output.videoSink

    VideoOutput {
        id: output
        anchors.fill: parent
        fillMode: VideoOutput.PreserveAspectFit
    }
}
