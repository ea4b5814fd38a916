pragma ComponentBehavior: Bound
import QtQuick
import Lumivore

// The day timeline's nine vertical grid marks at eighths of the width; the
// last one stays inside the right edge.
Item {
    id: marks
    property int first: 0
    property int last: 8

    Repeater {
        model: Math.max(0, marks.last - marks.first + 1)
        delegate: Rectangle {
            required property int index
            readonly property int mark: marks.first + index
            objectName: "grid-" + mark
            x: CardRules.gridMarkX(mark, marks.width)
            width: 1
            height: marks.height
            color: Theme.grid
        }
    }
}
