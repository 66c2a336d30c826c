import QtQuick
import Vorlane

// The picture of a web page cue. Until web pages can be shown this is a plain
// coloured area, so that placing, cutting and warping a page is already shown.
Rectangle {
    id: root
    property url url
    property FrameContent frame
    // The output and content it shows; surfaces with an equal key share a page.
    property string sharedOutputID
    property string sharedContentID
    property bool fills: false
    color: "#1e50c8"
}
