import QtQuick

// The output's name on its colour in the middle of the window, while the
// output setup identifies the screens.
Item {
    id: root
    property string name
    property color badgeColor
    property color textColor

    Rectangle {
        anchors.centerIn: parent
        width: label.implicitWidth + 2 * root.height * 0.04
        height: label.implicitHeight + 2 * root.height * 0.04
        radius: 24
        color: root.badgeColor

        Text {
            id: label
            anchors.centerIn: parent
            text: root.name
            textFormat: Text.PlainText
            color: root.textColor
            font.bold: true
            font.pixelSize: Math.max(1, Math.round(root.height * 0.12))
        }
    }
}
