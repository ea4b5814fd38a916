import QtQuick
import Lumivore

// A round radio mark; the caller handles clicks.
Rectangle {
    id: dot
    property bool selected: false

    implicitWidth: 14
    implicitHeight: 14
    radius: 7
    color: selected ? Theme.accent : Theme.bg_raised
    border.width: selected ? 0 : 1
    border.color: Theme.border_strong

    Rectangle {
        objectName: "radio-mark"
        anchors.centerIn: parent
        visible: dot.selected
        width: 6
        height: 6
        radius: 3
        color: "#ffffff"
    }
}
