import QtQuick
import QtQuick.Layouts
import Lumivore

// A list row container of the given height; the caller adds its lines and
// its click. Selected rows carry a 2 px bar at the left edge: accent on
// accent_bg when the list has focus, else ink on bg_selected.
Rectangle {
    id: row
    property bool selected: false
    property bool focused: false
    property real rowHeight: 56
    default property alias content: lines.data
    readonly property bool hovered: hover.hovered

    implicitHeight: rowHeight
    height: rowHeight
    color: selected ? (focused ? Theme.accent_bg : Theme.bg_selected)
                    : hover.hovered ? Theme.bg_hover : "transparent"

    ColumnLayout {
        id: lines
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
    }
    Rectangle {
        objectName: "row-bar"
        visible: row.selected
        width: 2
        height: parent.height
        color: row.focused ? Theme.accent : Theme.ink
    }
    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Theme.divider
    }
    HoverHandler {
        id: hover
        // Qt 6.4's type descriptions lack HoverHandler.cursorShape and the cursor enum.
        cursorShape: Qt.PointingHandCursor // qmllint disable type
    }
}
