import QtQuick
import Lumivore

// The quota chart's legend entry: the series' dot, then its name, first
// reading and summed percentage (the percentage formatted by the caller).
LegendItem {
    id: item
    required property string name
    required property color seriesColor
    property string firstCaption: ""
    property list<real> firstValues
    property string secondCaption: ""
    property string percentText: ""

    label: CardRules.quotaLegendText(name, firstCaption, firstValues, secondCaption, percentText)
    Dot {
        dotColor: item.seriesColor
    }
}
