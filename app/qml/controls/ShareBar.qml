pragma ComponentBehavior: Bound
import QtQuick
import Lumivore

// A bar split into segments by weight (each at least 2 px wide), `gap`
// apart, its outer corners rounded; a single segment is rounded all round.
Item {
    id: bar
    property list<real> weights
    property list<color> colors
    property real radius: 4
    property real gap: 0
    readonly property list<real> widths: CardRules.shareWidths(weights, width, gap)

    implicitHeight: 8

    Row {
        height: parent.height
        spacing: bar.gap
        Repeater {
            model: CardRules.pairedCount(bar.weights.length, bar.colors.length)
            delegate: RoundedBox {
                id: segment
                required property int index
                readonly property bool roundLeft: CardRules.roundsLeft(index)
                readonly property bool roundRight: CardRules.roundsRight(index, bar.weights.length - 1)
                objectName: "share-" + index
                width: index < bar.widths.length ? bar.widths[index] : 0
                height: bar.height
                color: bar.colors[index]
                topLeftRadius: roundLeft ? bar.radius : 0
                bottomLeftRadius: roundLeft ? bar.radius : 0
                topRightRadius: roundRight ? bar.radius : 0
                bottomRightRadius: roundRight ? bar.radius : 0
            }
        }
    }
}
