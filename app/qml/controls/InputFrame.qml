import QtQuick
import QtQuick.Layouts
import Lumivore

// The frame around a text input (the caller adds the input and padding).
// Focused: an `accent` border and a 3 px focus ring outside it; else
// `border`, `border_strong` while hovered.
Item {
    id: frame
    property bool focused: false
    default property alias content: row.data
    readonly property color borderColor: look.shownBorder

    implicitWidth: row.implicitWidth + 2
    implicitHeight: row.implicitHeight + 2

    // The ring is a second rounded border (blur 0, spread 3).
    Rectangle {
        objectName: "focus-ring"
        anchors.fill: parent
        anchors.margins: -3
        radius: 11
        color: "transparent"
        border.width: 3
        border.color: Theme.focus_ring
        visible: frame.focused
    }
    Rectangle {
        anchors.fill: parent
        radius: 8
        color: Theme.bg_raised
        border.width: 1
        border.color: look.shownBorder
    }
    StateStyle {
        id: look
        hover: frame.focused ? StateStyle.None : StateStyle.BorderStrong
        hovered: hover.hovered
        borderColor: frame.focused ? Theme.accent : Theme.border
    }
    HoverHandler {
        id: hover
    }
    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 1
        spacing: 0
    }
}
