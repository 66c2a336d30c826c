import QtQuick
import Vorlane

// Everything an output window or preview shows, bottom to top: the output's
// picture (cross-fading contents under black; plain black while the window's
// segment has no screen), cut to the window's region; the test pattern; the
// soft-edge mask; the identification badge. A preview has no presentation and
// shows the picture alone. Black until the stage is set.
Item {
    id: root
    property OutputStage stage: null
    readonly property OutputPresentation presentation: stage ? stage.presentation : null
    readonly property rect region: presentation ? presentation.region : Qt.rect(0, 0, 1, 1)

    Rectangle {
        anchors.fill: parent
        color: "black"
    }
    // The video pictures a loop group needs at once (the one coming in, the
    // one beneath it during a cross-fade, the next one built ahead), made
    // when the window opens, never while a video plays.
    VideoOutputReserve {
        count: 3
    }

    SurfaceSegmentView {
        anchors.fill: parent
        visible: root.stage !== null && (root.presentation === null || root.presentation.isOnScreen)
        stage: root.stage
        region: root.region

        Item {
            anchors.fill: parent
            Repeater {
                model: root.stage ? root.stage.contents : null
                delegate: Item {
                    id: slot
                    required property StageContent content
                    property bool isShown: false
                    // A picture comes in once it is there to be seen: a web
                    // page just put into this window has not drawn yet, and
                    // fading it in meanwhile would fade in black. What it
                    // covers stays until it is in.
                    readonly property bool isPictureReady: picture.item ? picture.item.isPictureReady !== false : true
                    anchors.fill: parent
                    opacity: fade.value
                    // Faded as one picture: without a layer each part of it
                    // (the black behind a picture, the picture) would be
                    // faded by itself, and the black would darken what lies
                    // beneath.
                    layer.enabled: opacity > 0 && opacity < 1
                    // By the clock, so that a picture comes in on time on a
                    // machine that draws fewer frames than the screen shows.
                    TimedFade {
                        id: fade
                        seconds: slot.content.fadeSeconds
                        headStart: slot.content.fadeHeadStart
                        target: slot.isShown && (slot.content.isCurrent && slot.isPictureReady || slot.content.staysBeneath) ? 1 : 0
                    }
                    // What lies beneath goes once this shows at full strength
                    // on the screen, not by the clock: a busy machine draws
                    // the fade late.
                    readonly property bool isShownFully: opacity >= 1
                    onIsShownFullyChanged: content.setShownFully(isShownFully)
                    Component.onCompleted: {
                        content.setShownFully(isShownFully)
                        isShown = true
                    }

                    Loader {
                        id: picture
                        anchors.fill: parent
                        // Built ahead, the picture is made bit by bit between
                        // frames, so that what plays meanwhile does not
                        // stand still; its start finishes it at once.
                        asynchronous: slot.content.isAhead
                        sourceComponent: {
                            switch (slot.content.kind) {
                            case StageContent.Idle: return idle
                            case StageContent.Cue: return frame
                            }
                            return null
                        }
                    }
                    Component {
                        id: idle
                        IdleView {
                            surfaceColor: root.stage.surfaceDark
                        }
                    }
                    Component {
                        id: frame
                        FrameView {
                            services: root.stage.services
                            frame: slot.content.frame
                        }
                    }
                }
            }
            // Black covers at once and uncovers at once; what lies below stays.
            Rectangle {
                anchors.fill: parent
                color: "black"
                visible: root.stage !== null && root.stage.isBlack
            }
        }
    }

    Loader {
        anchors.fill: parent
        active: root.presentation !== null && root.presentation.hasTestPattern
        sourceComponent: root.presentation && root.presentation.hasTestPatternSegments ? segmentPattern : wholePattern
    }
    Component {
        id: wholePattern
        TestPattern {
            presentation: root.presentation
        }
    }
    Component {
        id: segmentPattern
        SurfaceSegmentView {
            stage: root.stage
            region: root.region
            TestPattern {
                anchors.fill: parent
                presentation: root.presentation
                infoRegion: root.region
            }
        }
    }

    SoftEdgeMaskView {
        anchors.fill: parent
        visible: root.presentation !== null && root.presentation.hasSoftEdgeMask
        presentation: root.presentation
    }

    IdentificationBadge {
        anchors.fill: parent
        visible: root.presentation !== null && root.presentation.hasIdentification
        name: root.presentation ? root.presentation.identificationName : ""
        badgeColor: root.stage && root.presentation ? root.stage.outputColor(root.presentation.identificationColorIndex)
                                                    : "black"
        textColor: root.stage ? root.stage.textOnDark : "white"
    }
}
