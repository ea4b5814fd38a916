pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Lumivore

// The day's bill: the heading, four tiles, the cost split over the paying
// agents with their lines, one card per agent, and the legend.
ColumnLayout {
    id: section
    required property Journal model
    required property var bill
    // The wrapping rows: 14 px between items, 2 px between lines.
    readonly property int itemGap: 14
    readonly property int lineGap: 2

    spacing: 12

    CardHeader {
        Layout.fillWidth: true
        title: "账单"
        hint: "API 等价按官方标价折算"
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        Repeater {
            model: section.bill.tiles
            delegate: KpiTile {
                required property var modelData
                objectName: modelData.id
                label: modelData.label
                value: modelData.value
                unit: modelData.unit
                sub: modelData.sub
            }
        }
        Rectangle {
            objectName: "bill-quota"
            Layout.fillWidth: true
            Layout.preferredWidth: 0
            Layout.minimumWidth: 0
            implicitHeight: 80
            radius: 8
            color: Theme.bg_subtle
            Text {
                x: 12
                y: 12
                width: parent.width - 24
                text: "周额度用掉"
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: 12
                lineHeight: 17
                lineHeightMode: Text.FixedHeight
                color: Theme.text_muted
            }
            Row {
                x: 12
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 24
                spacing: 8
                clip: true
                Repeater {
                    model: section.bill.quotaChips
                    delegate: Row {
                        id: chip
                        required property var modelData
                        spacing: 4
                        AgentLogo {
                            anchors.verticalCenter: parent.verticalCenter
                            agent: chip.modelData.agent
                            side: 14
                        }
                        Text {
                            text: chip.modelData.text
                            textFormat: Text.PlainText
                            font: Styles.num14Medium
                            color: chip.modelData.tone === 0 ? Theme.text : chip.modelData.tone === 3 ? Theme.warning : Theme.danger
                        }
                    }
                }
                Text {
                    visible: section.bill.quotaChips.length === 0
                    text: "—"
                    textFormat: Text.PlainText
                    font: Styles.num20Medium
                    color: Theme.text_faint
                }
            }
            Text {
                x: 12
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 12
                width: parent.width - 24
                text: "占各家的本周额度"
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: 12
                lineHeight: 17
                lineHeightMode: Text.FixedHeight
                color: Theme.text_muted
            }
        }
    }
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 6
        visible: section.bill.split.length > 0
        ShareBar {
            objectName: "bill-split"
            Layout.fillWidth: true
            implicitHeight: 8
            radius: 4
            gap: 2
            weights: section.bill.split.map(s => s.weight)
            colors: section.bill.split.map(s => Theme.agentColor(s.agent))
        }
        // Lines wrap 2 px apart; each item carries the rest of the 14 px
        // that stands between two items of a line.
        Flow {
            objectName: "bill-lines"
            Layout.fillWidth: true
            spacing: section.lineGap
            Repeater {
                model: section.bill.lines
                delegate: Item {
                    id: lineItem
                    required property var modelData
                    implicitWidth: costLine.implicitWidth + section.itemGap - section.lineGap
                    implicitHeight: costLine.implicitHeight
                    ShareCostLine {
                        id: costLine
                        agent: lineItem.modelData.agent
                        name: lineItem.modelData.name
                        shareText: lineItem.modelData.share
                        cost: lineItem.modelData.cost
                    }
                }
            }
        }
    }
    Repeater {
        model: section.bill.cards
        delegate: AgentBillCard {
            Layout.fillWidth: true
            model: section.model
        }
    }
    Flow {
        objectName: "bill-legend"
        Layout.fillWidth: true
        spacing: section.lineGap
        Repeater {
            model: [["输入", 0], ["输出", 1], ["缓存写", 2]]
            delegate: Item {
                id: legend
                required property var modelData
                implicitWidth: legendRow.implicitWidth + section.itemGap - section.lineGap
                implicitHeight: legendRow.implicitHeight
                Row {
                    id: legendRow
                    spacing: 6
                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 8
                        height: 8
                        radius: 2
                        color: Theme.tokenPartColor(legend.modelData[1])
                    }
                    Text {
                        text: legend.modelData[0]
                        textFormat: Text.PlainText
                        font.pixelSize: 12
                        lineHeight: 17
                        lineHeightMode: Text.FixedHeight
                        color: Theme.text_secondary
                    }
                }
            }
        }
        Text {
            text: "条只画新增的部分，按每张卡里最多的一行归一；缓存读见右列"
            textFormat: Text.PlainText
            font.pixelSize: 12
            lineHeight: 17
            lineHeightMode: Text.FixedHeight
            color: Theme.text_muted
        }
    }
}
