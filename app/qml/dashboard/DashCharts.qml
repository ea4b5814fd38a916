import QtQuick
import QtQuick.Layouts
import Lumivore

// The charts panel: a 384 px card with its title and switches, the plot
// (the token chart or the quota card's lines), the bars, the time axis
// and the legend. The switches only show while quota readings exist.
Rectangle {
    id: panel
    required property DashChartsModel charts

    radius: 8
    border.width: 1
    border.color: Theme.border
    color: Theme.bg_raised

    ColumnLayout {
        anchors.fill: parent
        anchors.topMargin: 12
        anchors.rightMargin: 16
        anchors.bottomMargin: 10
        anchors.leftMargin: 16
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: 28
            spacing: 12
            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.minimumWidth: 0
                clip: true
                Text {
                    objectName: "chart-title"
                    textFormat: Text.PlainText
                    anchors.verticalCenter: parent.verticalCenter
                    visible: !panel.charts.quotaShown
                    text: "今日 token 走势"
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                    color: Theme.text
                }
                QuotaCard {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: panel.charts.quotaShown
                    charts: panel.charts
                    part: "title"
                }
            }
            RowLayout {
                visible: panel.charts.showSwitches
                spacing: 12
                SegmentedControl {
                    visible: panel.charts.quotaShown
                    name: "span"
                    compact: true
                    options: panel.charts.rangeOptions
                    selected: panel.charts.quotaRange
                    onPicked: value => panel.charts.setRange(value)
                }
                SegmentedControl {
                    name: "metric"
                    compact: true
                    options: panel.charts.metricOptions
                    selected: panel.charts.chartMetric
                    onPicked: value => panel.charts.setMetric(value)
                }
            }
        }

        Item {
            Layout.preferredHeight: 6
        }

        AreaChart {
            Layout.fillWidth: true
            Layout.preferredHeight: 190
            chart: panel.charts.quotaShown ? panel.charts.quotaChart : panel.charts.tokenChart
        }
        Item {
            Layout.preferredHeight: 8
        }
        StackedBarChart {
            id: bars
            objectName: panel.charts.barId
            Layout.fillWidth: true
            Layout.preferredHeight: 72
            labels: panel.charts.barLabels
            series: panel.charts.barSeries
            keys: panel.charts.barKeys
            agents: panel.charts.barAgents
            roundedTops: panel.charts.barRounded
            valueLabels: panel.charts.barValueLabels
            percentValues: panel.charts.barPercent

            BarTooltip {
                chart: bars
            }
        }
        LayersItem {
            Layout.fillWidth: true
            Layout.preferredHeight: 16
            layers: panel.charts.axis
            background: Theme.bg_raised
        }

        Item {
            Layout.preferredHeight: 6
        }

        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: 34
            clip: true
            TokenChart {
                width: parent.width
                visible: !panel.charts.quotaShown
                charts: panel.charts
            }
            QuotaCard {
                width: parent.width
                visible: panel.charts.quotaShown
                charts: panel.charts
                part: "legend"
            }
        }
    }
}
