pragma ComponentBehavior: Bound
import QtQuick
import Lumivore

// The onboarding step indicator: bars `first` to `last`, dark up to the bar
// after the current step (counted from 0).
Row {
    id: bars
    property int step: 0
    property int first: 1
    property int last: 3

    spacing: 6

    Repeater {
        model: Math.max(0, bars.last - bars.first + 1)
        delegate: Rectangle {
            required property int index
            readonly property int number: bars.first + index
            objectName: "step-" + number
            width: 22
            height: 4
            radius: 2
            color: CardRules.stepBarOn(number, bars.step) ? Theme.ink : Theme.bg_selected
        }
    }
}
