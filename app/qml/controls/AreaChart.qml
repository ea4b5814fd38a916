import QtQuick
import Lumivore

// One chart area: the back layers, the areas and the front layers stacked
// over the same plot, and the tooltip of the hovered slot on the window's
// overlay. The painted items are laid out larger than the plot so halos,
// the baseline rule and dots are not cut off.
Item {
    id: area
    required property AreaChartModel chart
    // The surface behind the chart: the halo of labels and the ring of dots.
    property color surface: Theme.bg_raised

    objectName: area.chart.areaId
    implicitHeight: area.chart.chartHeight

    LayersItem {
        anchors.fill: parent
        anchors.margins: -8
        plotMargin: 8
        layers: area.chart.back
        background: area.surface
    }
    AreaChartItem {
        anchors.fill: parent
        anchors.margins: -4
        plotMargin: 4
        chart: area.chart
    }
    LayersItem {
        id: front
        anchors.fill: parent
        anchors.margins: -8
        plotMargin: 8
        objectName: area.chart.tipsId
        layers: area.chart.front
        background: area.surface
    }
    ChartTooltip {
        source: front
    }
}
