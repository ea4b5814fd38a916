pragma ComponentBehavior: Bound
import QtQuick
import Lumivore

// Legend entries with dot markers, one per (label, colour) pair, as many as
// the shorter list.
Flow {
    id: legend
    property list<string> labels
    property list<color> colors

    spacing: 12

    Repeater {
        model: CardRules.pairedCount(legend.labels.length, legend.colors.length)
        delegate: LegendItem {
            id: entry
            required property int index
            objectName: "legend-" + index
            label: legend.labels[index]
            Dot {
                dotColor: legend.colors[entry.index]
            }
        }
    }
}
