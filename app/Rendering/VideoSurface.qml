import QtQuick
import Vorlane

// The picture of a video cue: the frames of the source its output and content
// name, fitted or filling. The video playback service plays the source and
// reports its end; without an output and content (a canvas) the file loops on
// a source of this surface's own.
Item {
    id: root
    property RenderServices services
    property url url
    property FrameContent frame
    // The output and content it shows; surfaces with an equal key share a source.
    property string sharedOutputID
    property string sharedContentID
    property bool fills: false
    property bool isMuted: false
    property bool isPaused: false

    // Borrowed from the window's pool: a fresh one would stall the window.
    PooledVideoOutput {
        id: output
        anchors.fill: parent
        fills: root.fills
    }
    PlayerLayerView {
        services: root.services
        videoSink: output.videoSink
        url: root.url
        outputID: root.sharedOutputID
        contentID: root.sharedContentID
        isMuted: root.isMuted
        isPaused: root.isPaused
    }
}
