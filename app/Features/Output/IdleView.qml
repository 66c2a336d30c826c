import QtQuick
import Vorlane

// The picture of an output that shows nothing yet: the word mark on the dark
// surface colour.
Rectangle {
    id: root
    property color surfaceColor
    color: surfaceColor

    WordmarkView {
        anchors.centerIn: parent
        fontSize: root.width * 0.3 / 3.98
    }
}
