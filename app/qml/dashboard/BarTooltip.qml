pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Lumivore

// The bar chart's read-out: a cross line over the hovered bar and a box
// 8 px beside it with the slot's label and the keys above zero.
Item {
    id: tip
    required property StackedBarChart chart

    anchors.fill: parent
    visible: tip.chart.hoverSlot >= 0
    z: 10

    Rectangle {
        x: tip.chart.tipX - width / 2
        width: 2
        height: parent.height
        color: Theme.grid
    }
    Rectangle {
        readonly property bool leftSide: tip.chart.tipX + 8 + width > tip.width
        x: leftSide ? tip.chart.tipX - 8 - width : tip.chart.tipX + 8
        y: Math.max(0, Math.min(tip.chart.tipY - height / 2, tip.height - height))
        width: rows.implicitWidth + 16
        height: rows.implicitHeight + 12
        radius: 6
        color: Theme.bg_raised
        border.width: 1
        border.color: Theme.border
        ColumnLayout {
            id: rows
            x: 8
            y: 6
            spacing: 2
            Text {
                textFormat: Text.PlainText
                text: tip.chart.tipTitle
                font.pixelSize: 11
                font.weight: Font.DemiBold
                color: Theme.text
            }
            Repeater {
                model: tip.chart.tipRows
                delegate: RowLayout {
                    id: row
                    required property color swatch
                    required property string label
                    required property string value
                    spacing: 6
                    Dot {
                        dotColor: row.swatch
                    }
                    Text {
                        textFormat: Text.PlainText
                        text: row.label
                        font.pixelSize: 11
                        color: Theme.text_secondary
                    }
                    Text {
                        textFormat: Text.PlainText
                        text: row.value
                        font.pixelSize: 11
                        font.family: Styles.num12.family
                        color: Theme.text
                    }
                }
            }
        }
    }
}
