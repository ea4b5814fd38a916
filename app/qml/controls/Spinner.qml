import QtQuick
import Lumivore

// The turning "loader-circle" icon; under reduced motion it stands still.
// Its angle comes from the animation clock, so a pinned clock holds it.
Icon {
    id: spinner
    readonly property bool turning: !Theme.reduceMotion

    name: "loader-circle"
    size: 14
    rotation: turning ? Motion.spinnerAngle() : 0

    // Once a frame while shown.
    FrameAnimation {
        running: spinner.turning && spinner.visible
        onTriggered: spinner.rotation = Motion.spinnerAngle()
    }
    onTurningChanged: rotation = turning ? Motion.spinnerAngle() : 0
}
