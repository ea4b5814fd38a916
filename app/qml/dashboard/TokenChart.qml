pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Lumivore

// The token chart's legend: today's and yesterday's running totals, the
// same-time reference, one dot per active agent and the bars' meaning.
RowLayout {
    id: legend
    required property DashChartsModel charts

    spacing: 14
    Flow {
        Layout.fillWidth: true
        spacing: 14
        LegendItem {
            label: "今日累计"
            Rectangle {
                width: 14
                height: 2
                radius: 1
                color: Theme.data_primary
            }
        }
        LegendItem {
            label: "昨日累计"
            Rectangle {
                width: 14
                height: 2
                radius: 1
                color: Theme.data_compare
            }
        }
        LegendItem {
            label: "昨日同时段"
            DashMarker {}
        }
        Repeater {
            model: legend.charts.legendAgents
            delegate: LegendItem {
                id: agentItem
                required property var modelData
                label: agentItem.modelData.name
                Dot {
                    dotColor: Theme.agentColor(agentItem.modelData.agent)
                }
            }
        }
    }
    Text {
        textFormat: Text.PlainText
        Layout.alignment: Qt.AlignTop // qmllint disable property type
        text: legend.charts.noteText
        font.pixelSize: 12
        color: Theme.text_muted
    }
}
