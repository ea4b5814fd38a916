pragma ComponentBehavior: Bound
import QtQuick
import Lumivore

// A vertical dashed line of `count` 4 px dashes 3 px apart, clipped to its
// height; `CardRules.dashCount(height)` gives one dash per 7 px.
Column {
    id: line
    property int count: 0

    width: 1
    spacing: 3
    clip: true

    Repeater {
        model: line.count
        delegate: Rectangle {
            width: line.width
            height: 4
            color: Theme.data_ref
        }
    }
}
