import QtQuick
import Lumivore

// The tooltip of a chart's hovered slot: the host's title and rows, beside
// the slot's x. It sits on the window's top layer, above every view, so it
// can leave the card. (The controls' overlay is resolved once, before the
// item is in a window, so it cannot be bound here.)
Item {
    id: tip
    required property LayersItem source

    readonly property bool shown: tip.source.hoverSlot >= 0 && (tip.source.tipTitle !== "" || rows.count > 0)
    // Re-evaluated whenever the slot moves.
    readonly property var anchorPoint: tip.source.hoverSlot >= 0 && tip.parent
        ? tip.source.mapToItem(tip.parent, tip.source.tipX, tip.source.plotMargin) : Qt.point(0, 0)

    parent: tip.source.Window.contentItem
    z: 1000
    objectName: tip.source.objectName + "-tooltip"
    visible: tip.shown
    width: box.width
    height: box.height
    x: {
        const right = tip.anchorPoint.x + 12;
        const room = tip.parent ? tip.parent.width : right + tip.width;
        return right + tip.width <= room ? right : Math.max(0, tip.anchorPoint.x - 12 - tip.width);
    }
    y: tip.anchorPoint.y

    Rectangle {
        id: box
        width: column.width + 20
        height: column.height + 16
        radius: 6
        color: Theme.bg_raised
        border.width: 1
        border.color: Theme.border

        Column {
            id: column
            x: 10
            y: 8
            spacing: 4

            Text {
                objectName: "chart-tip-title"
                visible: text !== ""
                text: tip.source.tipTitle
                textFormat: Text.PlainText
                font.pixelSize: 12
                font.weight: 500
                color: Theme.text
            }
            Repeater {
                id: rows
                model: tip.source.tipRows
                delegate: Row {
                    id: row
                    required property color swatch
                    required property string label
                    required property string value
                    spacing: 6
                    height: 18

                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 8
                        height: 8
                        radius: 4
                        color: row.swatch
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.max(implicitWidth, 80)
                        text: row.label
                        textFormat: Text.PlainText
                        font.pixelSize: 12
                        color: Theme.text_secondary
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: row.value
                        textFormat: Text.PlainText
                        font.pixelSize: 12
                        font.weight: 500
                        color: Theme.text
                    }
                }
            }
        }
    }
}
