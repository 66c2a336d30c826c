import QtQuick
import Vorlane

// The medium of a frame on black: a still image, a video or a web page; a
// sound has no picture.
Item {
    id: root
    property RenderServices services
    property FrameContent frame
    property bool isMuted: false
    // Whether its picture is there to be seen: a web page takes a moment to
    // draw in a window it has just come into.
    readonly property bool isPictureReady: medium.item ? medium.item.isPictureReady !== false
                                                        : !(root.frame && root.frame.mediumKind === FrameContent.Web)
    clip: true

    Rectangle {
        anchors.fill: parent
        color: "black"
    }
    Loader {
        id: medium
        anchors.fill: parent
        sourceComponent: {
            if (!root.frame)
                return null
            switch (root.frame.mediumKind) {
            case FrameContent.Image: return still
            case FrameContent.Video: return video
            case FrameContent.Web: return web
            default: return null
            }
        }
    }
    Component {
        id: still
        StillImageView {
            services: root.services
            url: root.frame.url
            fills: root.frame.fills
        }
    }
    Component {
        id: video
        VideoSurface {
            services: root.services
            url: root.frame.url
            frame: root.frame
            sharedOutputID: root.frame.outputID
            sharedContentID: root.frame.contentID
            fills: root.frame.fills
            isMuted: root.isMuted
            isPaused: root.frame.isPaused
        }
    }
    Component {
        id: web
        WebSurface {
            services: root.services
            url: root.frame.url
            frame: root.frame
            sharedOutputID: root.frame.outputID
            sharedContentID: root.frame.contentID
            fills: root.frame.fills
        }
    }
}
