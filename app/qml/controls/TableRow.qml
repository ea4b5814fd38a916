import QtQuick
import QtQuick.Layouts
import Lumivore

// A 32 px table row: one cell per (column spec, cell) pair, the shorter
// list deciding; a null cell stays empty but keeps its width. A clickable
// row shows the hand cursor and the hover background; the caller adds the
// click itself.
Rectangle {
    id: row
    property list<ColumnSpec> specs
    property list<Component> cells
    property bool clickable: false
    readonly property bool hovered: hover.hovered

    implicitHeight: 32
    height: 32
    color: clickable && hover.hovered ? Theme.bg_hover : "transparent"

    RowLayout {
        anchors.fill: parent
        anchors.bottomMargin: 1
        spacing: 12
        Repeater {
            model: CardRules.pairedCount(row.specs.length, row.cells.length)
            delegate: TableCell {
                id: cell
                required property int index
                objectName: "cell-" + index
                spec: row.specs[index]
                Loader {
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.right: cell.spec.rightAlign ? parent.right : undefined
                    width: cell.spec.rightAlign ? Math.min(implicitWidth, parent.width) : parent.width
                    sourceComponent: row.cells[cell.index]
                }
            }
        }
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
        cursorShape: Qt.PointingHandCursor // qmllint disable missing-property
    }
}
