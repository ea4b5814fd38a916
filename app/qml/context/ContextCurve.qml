pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Lumivore

// The curve of the context size over the calls, with its grid, window
// line, compaction rules, cursor and hover tooltip, and the five call
// labels under it. A click selects the call at that point.
ColumnLayout {
    id: curve
    required property ContextViewModel context

    spacing: 4

    Item {
        id: region
        objectName: "context-curve-region"
        Layout.fillWidth: true
        implicitHeight: chart.implicitHeight

        AreaChart {
            id: chart
            anchors.fill: parent
            chart: curve.context.chart
            surface: Theme.bg_canvas
        }
        // The click layer. Its handlers sit on the region rather than on an
        // item above the chart, which would take the hover from the
        // tooltip's layers; the curve's own width tells where the call is.
        HoverHandler {
            // Qt 6.4's type descriptions lack HoverHandler.cursorShape and the cursor enum.
            cursorShape: Qt.PointingHandCursor // qmllint disable type
        }
        TapHandler {
            objectName: "context-click"
            onTapped: eventPoint => curve.context.clickCurve(eventPoint.position.x, region.width)
        }
    }

    RowLayout {
        objectName: "context-axis"
        Layout.fillWidth: true
        spacing: 0
        Repeater {
            model: curve.context.axisLabels
            delegate: Text {
                id: label
                required property var modelData
                required property int index
                objectName: "axis-label-" + label.index
                Layout.fillWidth: true
                Layout.preferredWidth: 0
                Layout.minimumWidth: 0
                text: label.modelData.text
                horizontalAlignment: label.modelData.align
                textFormat: Text.PlainText
                wrapMode: Text.NoWrap
                font.family: Styles.num12.family
                font.pixelSize: 11
                font.weight: Font.Medium
                lineHeight: 14
                lineHeightMode: Text.FixedHeight
                color: Theme.text_muted
            }
        }
    }
}
