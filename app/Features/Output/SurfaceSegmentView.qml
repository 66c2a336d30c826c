import QtQuick
import Vorlane

// Shows the part `region` (unit coordinates of the output, y down) of its
// content, which is laid out at the size of the whole output surface so that
// the region fills this view; the rest is cut off.
Item {
    id: root
    property OutputStage stage
    property rect region: Qt.rect(0, 0, 1, 1)
    default property alias content: surface.data

    readonly property rect surfaceFrame: stage ? stage.surfaceFrame(region, width, height)
                                               : Qt.rect(0, 0, width, height)
    clip: surface.x !== 0 || surface.y !== 0 || surface.width !== width || surface.height !== height

    Item {
        id: surface
        x: root.surfaceFrame.x
        y: root.surfaceFrame.y
        width: root.surfaceFrame.width
        height: root.surfaceFrame.height
    }
}
