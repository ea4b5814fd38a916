import QtQuick
import Lumivore

// The check box, the box only (its label is the caller's). A click asks for
// the negation of `checked`. Disabled: 45 %, default cursor, no signal.
Rectangle {
    id: box
    property bool checked: false
    property bool disabled: false
    readonly property int cursorShape: pointer.cursorShape
    signal toggled(bool value)

    implicitWidth: 14
    implicitHeight: 14
    radius: 4
    color: checked ? Theme.accent : Theme.bg_raised
    border.width: checked ? 0 : 1
    border.color: Theme.border_strong
    opacity: disabled ? 0.45 : 1

    Icon {
        objectName: "check"
        anchors.centerIn: parent
        visible: box.checked
        name: box.checked ? "check" : ""
        size: 11
        color: "#ffffff"
    }
    Pointer {
        id: pointer
        interactive: !box.disabled
        onClicked: box.toggled(!box.checked)
    }
}
