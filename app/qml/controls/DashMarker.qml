pragma ComponentBehavior: Bound
import QtQuick
import Lumivore

// A legend marker for a dashed line: short 3 × 1 px dashes 2 px apart in a
// 14 px wide row.
Row {
    id: marker
    property color dashColor: Theme.data_ref
    property int first: 0
    property int end: 3

    width: 14
    height: 1
    spacing: 2

    Repeater {
        model: Math.max(0, marker.end - marker.first)
        delegate: Rectangle {
            width: 3
            height: 1
            color: marker.dashColor
        }
    }
}
