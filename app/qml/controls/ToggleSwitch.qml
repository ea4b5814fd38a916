import QtQuick
import Lumivore

// The on/off switch. It keeps no state: a click asks for the negation of
// `on` and the caller stores it. Disabled: 45 %, default cursor, no signal.
Rectangle {
    id: track
    property bool on: false
    property bool disabled: false
    property bool small: false
    readonly property int cursorShape: pointer.cursorShape
    signal toggled(bool value)

    implicitWidth: small ? 26 : 32
    implicitHeight: small ? 15 : 18
    radius: height / 2
    color: on ? Theme.accent : Theme.border_strong
    opacity: disabled ? 0.45 : 1

    Shadow {
        target: knob
        offsetY: 1
        blur: 2
        shadowAlpha: 0.2
        radius: knob.radius
    }
    // White in both modes; 2 px from every edge of the track.
    Rectangle {
        id: knob
        objectName: "knob"
        x: track.on ? (track.small ? 13 : 16) : 2
        y: 2
        width: track.small ? 11 : 14
        height: width
        radius: width / 2
        color: "#ffffff"
    }
    Pointer {
        id: pointer
        interactive: !track.disabled
        onClicked: track.toggled(!track.on)
    }
}
