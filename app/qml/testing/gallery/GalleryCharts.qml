import QtQuick
import QtQuick.Layouts
import Lumivore
import Lumivore.Testing

// The charts of the widget gallery over the demo data: the context curve,
// the usage chart, a sheet of every layer kind with the
// axis label placements, and a sparkline. A test view, not reachable from
// the application.
Rectangle {
    id: gallery
    required property GalleryChartsModel model

    objectName: "gallery-charts"
    color: Theme.bg_canvas

    component Caption: Text {
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font.pixelSize: 13
        font.weight: 600
        color: Theme.text
        Layout.fillWidth: true
        Layout.minimumWidth: 0
        Layout.preferredWidth: 0
    }
    component Note: Text {
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font.pixelSize: 12
        color: Theme.text_muted
        Layout.fillWidth: true
        Layout.minimumWidth: 0
        Layout.preferredWidth: 0
    }
    component Card: Rectangle {
        default property alias content: inner.data
        Layout.fillWidth: true
        Layout.preferredWidth: 0
        // Cards of one row share its height.
        Layout.fillHeight: true
        implicitHeight: inner.implicitHeight + 32
        radius: 10
        color: Theme.bg_raised
        border.width: 1
        border.color: Theme.border
        ColumnLayout {
            id: inner
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 8
        }
    }

    GridLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 24
        columns: 2
        columnSpacing: 16
        rowSpacing: 16

        Card {
            Caption { text: "上下文曲线" }
            Note { text: gallery.model.contextCaption }
            AreaChart {
                Layout.fillWidth: true
                Layout.preferredHeight: implicitHeight
                chart: gallery.model.contextChart
            }
        }
        Card {
            Caption { text: "今日用量" }
            Note { text: gallery.model.usageCaption }
            AreaChart {
                Layout.fillWidth: true
                Layout.preferredHeight: implicitHeight
                chart: gallery.model.usageChart
            }
            LayersItem {
                Layout.fillWidth: true
                Layout.preferredHeight: 18
                layers: gallery.model.hourAxis
                background: Theme.bg_raised
            }
        }
        Card {
            Caption { text: "图层" }
            Note { text: "规则线 · 虚线 · 阴影 · 折线 · 圆点 · 标签" }
            LayersItem {
                Layout.fillWidth: true
                Layout.preferredHeight: 150
                layers: gallery.model.layerSheet
                background: Theme.bg_raised
            }
        }
        Card {
            Caption { text: "累计迷你图" }
            Note { text: "今日累计" }
            SparklineItem {
                Layout.preferredWidth: 220
                Layout.preferredHeight: 40
                values: gallery.model.sparkValues
                count: gallery.model.sparkCount
                color: Theme.agentColor(gallery.model.sparkAgent)
            }
            SparklineItem {
                Layout.preferredWidth: 220
                Layout.preferredHeight: 40
                // A day of zeros up to noon: a flat line above the bottom.
                values: new Array(288).fill(0)
                count: 144
                color: Theme.agentColor(gallery.model.sparkAgent)
            }
        }
    }
}
