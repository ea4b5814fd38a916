import QtQuick
import QtQuick.Layouts
import Lumivore

// A 32 px table row of `TableCell`s, one per column plan at most; an empty
// cell keeps its width. A clickable row shows the hand cursor and the hover
// background; the caller adds the click itself.
Rectangle {
    id: row
    default property alias cells: layout.data
    property bool clickable: false
    readonly property bool hovered: hover.hovered

    implicitHeight: 32
    height: 32
    color: clickable && hover.hovered ? Theme.bg_hover : "transparent"

    RowLayout {
        id: layout
        anchors.fill: parent
        anchors.bottomMargin: 1
        spacing: 12
    }
    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Theme.divider
    }
    HoverHandler {
        id: hover
        enabled: row.clickable
        // Qt 6.4's type descriptions lack HoverHandler.cursorShape and the cursor enum.
        cursorShape: Qt.PointingHandCursor // qmllint disable type
    }
}
