import QtQuick
import Vorlane

// The picture of a web page cue on black. Surfaces with an equal output and
// content share one page: the largest shows it live, the others show
// snapshots of it. Without them (a canvas) the page is the surface's own.
Item {
    id: root
    property RenderServices services
    property url url
    property FrameContent frame
    // The output and content it shows, as its frame names them; surfaces with
    // an equal key share a page.
    property string sharedOutputID
    property string sharedContentID
    property bool fills: false
    // Whether the page has drawn its picture here (see WebPageView).
    readonly property bool isPictureReady: page.isPictureReady

    Rectangle {
        anchors.fill: parent
        color: "black"
    }
    WebPageView {
        id: page
        anchors.fill: parent
        services: root.services
        frame: root.frame
        fills: root.fills
    }
}
