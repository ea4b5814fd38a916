pragma ComponentBehavior: Bound
import QtQuick
import Lumivore

// The context composition bar: one segment per part, as wide as its share
// of the total, coloured by the part's kind; 14 px high with 2 px gaps,
// clipped at the bar's rounded ends.
Item {
    id: bar
    property list<int> kinds
    property list<real> counts
    property real total: 1
    readonly property list<real> fractions: CardRules.contextBarFractions(counts, total)

    implicitHeight: 14
    clip: true

    Row {
        height: parent.height
        spacing: 2
        Repeater {
            model: CardRules.pairedCount(bar.kinds.length, bar.counts.length)
            delegate: RoundedBox {
                required property int index
                readonly property real share: index < bar.fractions.length ? bar.fractions[index] : 0
                readonly property bool atStart: x < 0.5
                readonly property bool atEnd: x + width > bar.width - 0.5
                // A segment under a pixel has no picture to paint into:
                // it takes no width at all.
                readonly property bool shown: bar.width * share >= 1
                objectName: "part-" + index
                visible: shown
                width: shown ? bar.width * share : 0
                height: bar.height
                color: Theme.contextPartColor(bar.kinds[index])
                topLeftRadius: atStart ? 4 : 0
                bottomLeftRadius: atStart ? 4 : 0
                topRightRadius: atEnd ? 4 : 0
                bottomRightRadius: atEnd ? 4 : 0
            }
        }
    }
}
