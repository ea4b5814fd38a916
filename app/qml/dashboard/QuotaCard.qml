pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Basic
import Lumivore

// The quota card's title strip ("title") or its legend ("legend"); the
// lines, bars and axis are the charts panel's own rows.
Item {
    id: card
    required property DashChartsModel charts
    property string part: "title"

    implicitHeight: card.part === "title" ? title.implicitHeight : legend.implicitHeight
    implicitWidth: card.part === "title" ? title.implicitWidth : legend.implicitWidth

    RowLayout {
        id: title
        visible: card.part === "title"
        spacing: 12
        Text {
            textFormat: Text.PlainText
            text: "周额度剩余"
            font.pixelSize: 14
            font.weight: Font.DemiBold
            color: Theme.text
        }
        Repeater {
            model: card.charts.quotaTitle
            delegate: RowLayout {
                id: entry
                required property var modelData
                spacing: 6
                Dot {
                    dotColor: Theme.agentColor(entry.modelData.agent)
                }
                Text {
                    textFormat: Text.PlainText
                    text: entry.modelData.level
                    font.pixelSize: 12
                    color: Theme.text
                }
                Text {
                    textFormat: Text.PlainText
                    visible: entry.modelData.spent !== ""
                    text: entry.modelData.spent
                    font.pixelSize: 12
                    color: Theme.down
                }
            }
        }
    }

    RowLayout {
        id: legend
        visible: card.part === "legend"
        width: card.width
        spacing: 14
        Flow {
            Layout.fillWidth: true
            spacing: 14
            Repeater {
                model: card.charts.quotaLegend
                delegate: LegendItem {
                    id: item
                    required property var modelData
                    label: item.modelData.text
                    Dot {
                        dotColor: Theme.agentColor(item.modelData.agent)
                    }
                }
            }
            LegendItem {
                visible: card.charts.weekReference
                label: "7 天前"
                DashMarker {}
            }
            Text {
                textFormat: Text.PlainText
                visible: card.charts.sinceText !== ""
                text: card.charts.sinceText
                font.pixelSize: 12
                color: Theme.text_muted
            }
        }
        RowLayout {
            Layout.alignment: Qt.AlignTop // qmllint disable property type
            spacing: 4
            Text {
                textFormat: Text.PlainText
                text: card.charts.noteText
                font.pixelSize: 12
                color: Theme.text_muted
            }
            Item {
                objectName: "quota-axis-note"
                visible: card.charts.axisTip !== ""
                implicitWidth: 12
                implicitHeight: 12
                Icon {
                    name: "info"
                    size: 12
                    color: Theme.text_muted
                }
                HoverHandler {
                    id: noteHover
                }
                PlainToolTip {
                    text: card.charts.axisTip
                    visible: noteHover.hovered
                }
            }
        }
    }
}
