pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Lumivore

// Prompts by weekday and hour: one shaded cell per slot, the peak named.
OverviewCard {
    id: heat
    objectName: "ov-heatmap"
    required property OverviewView model
    property Item tipItem: null
    property string tipText: ""

    bottomPadding: 14
    gap: 8

    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        CardHeader {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter // qmllint disable type
            title: "最忙的时段"
            hint: "周几 × 小时，按提问次数；越深越忙"
        }
        Text {
            objectName: "ov-heat-peak"
            visible: text !== ""
            Layout.alignment: Qt.AlignVCenter // qmllint disable type
            text: heat.model.heatPeak
            textFormat: Text.PlainText
            font.pixelSize: 12
            lineHeight: 17
            lineHeightMode: Text.FixedHeight
            color: Theme.text_muted
        }
    }
    Row {
        Layout.preferredHeight: 14
        Item {
            width: 36
            height: 14
        }
        Repeater {
            model: heat.model.heatHourLabels
            delegate: Item {
                id: hour
                required property string modelData
                required property int index
                width: heat.model.heatCellSize + (index < 23 ? 2 : 0)
                height: 14
                Text {
                    width: heat.model.heatCellSize
                    horizontalAlignment: Text.AlignHCenter
                    text: hour.modelData
                    textFormat: Text.PlainText
                    wrapMode: Text.NoWrap
                    font.pixelSize: 11
                    font.weight: 500
                    lineHeight: 14
                    lineHeightMode: Text.FixedHeight
                    color: Theme.text_muted
                }
            }
        }
    }
    Column {
        spacing: 2
        Repeater {
            model: heat.model.heatRows
            delegate: Row {
                id: row
                required property var modelData
                spacing: 2
                Text {
                    width: 34
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.modelData.label
                    textFormat: Text.PlainText
                    font.pixelSize: 11
                    font.weight: 500
                    lineHeight: 14
                    lineHeightMode: Text.FixedHeight
                    color: Theme.text_muted
                }
                Repeater {
                    model: row.modelData.cells
                    delegate: Rectangle {
                        id: cell
                        required property var modelData
                        objectName: "ov-heat-" + modelData.index
                        width: heat.model.heatCellSize
                        height: heat.model.heatCellSize
                        radius: 2
                        color: Theme.data_primary
                        opacity: modelData.opacity
                        HoverHandler {
                            id: cellHover
                            onHoveredChanged: {
                                if (cellHover.hovered) {
                                    heat.tipText = cell.modelData.tooltip
                                    heat.tipItem = cell
                                } else if (heat.tipItem === cell) {
                                    heat.tipItem = null
                                }
                            }
                        }
                    }
                }
            }
        }
    }
    PlainToolTip {
        parent: heat.tipItem
        visible: heat.tipItem !== null
        text: heat.tipText
    }
}
