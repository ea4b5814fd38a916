import QtQuick
import QtQuick.Layouts
import Lumivore

// An 80 px tile: label, value with its unit apart, and a sub line that is
// always there. Tiles of one row share its width equally. The three lines
// (60 px) do not fit the 56 px inside the padding, so they stack from the
// top and the last ends 8 px above the bottom edge.
Rectangle {
    id: tile
    required property string label
    required property string value
    property string unit: ""
    property string sub: ""
    property bool hasTooltip: false
    property string tooltip: ""

    readonly property string tipText: CardRules.kpiTooltip(hasTooltip, tooltip, sub)

    Layout.fillWidth: true
    Layout.preferredWidth: 0
    Layout.minimumWidth: 0
    implicitHeight: 80
    height: 80
    radius: 8
    color: Theme.bg_subtle
    border.width: 1
    border.color: Theme.bg_subtle

    Column {
        x: 12
        y: 12
        width: tile.width - 24

        TruncatedText {
            objectName: "tile-label"
            width: parent.width
            height: 17
            text: tile.label
            font.pixelSize: 12
            lineHeight: 17
            lineHeightMode: Text.FixedHeight
            color: Theme.text_muted
        }
        Item {
            objectName: "tile-value-line"
            width: parent.width
            height: 26
            TruncatedText {
                id: valueText
                objectName: "tile-value"
                width: Math.min(implicitWidth, parent.width - (unitText.visible ? unitText.implicitWidth + 2 : 0))
                text: tile.value
                font: Styles.num20Medium
                lineHeight: Styles.num20MediumLineHeight
                lineHeightMode: Text.FixedHeight
                color: Theme.text
            }
            Text {
                id: unitText
                objectName: "tile-unit"
                visible: tile.unit !== ""
                anchors.left: valueText.right
                anchors.leftMargin: 2
                anchors.baseline: valueText.baseline
                text: tile.unit
                textFormat: Text.PlainText
                font.pixelSize: 13
                font.weight: 500
                color: Theme.text_muted
            }
        }
        TruncatedText {
            objectName: "tile-sub"
            width: parent.width
            height: 17
            text: tile.sub
            font.pixelSize: 12
            lineHeight: 17
            lineHeightMode: Text.FixedHeight
            color: Theme.text_muted
        }
    }

    HoverHandler {
        id: hover
    }
    PlainToolTip {
        objectName: "tile-tip"
        text: tile.tipText
        visible: hover.hovered && tile.tipText !== ""
    }
}
