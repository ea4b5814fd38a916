pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Lumivore

// The moment chips (latest, peak, before each of the last compactions),
// scrolling sideways when they do not fit, and the hint that the curve
// selects too.
RowLayout {
    id: row
    required property ContextViewModel context

    spacing: 12

    Flickable {
        objectName: "moments"
        // As wide as the chips, narrower (and then scrolling) when the row is.
        Layout.preferredWidth: chips.implicitWidth
        Layout.minimumWidth: 0
        implicitHeight: chips.implicitHeight
        contentWidth: chips.implicitWidth
        contentHeight: chips.implicitHeight
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        SegmentedControl {
            id: chips
            name: "moment"
            options: row.context.moments
            selected: row.context.selectedCall
            onPicked: value => row.context.pickMoment(value)
        }
    }
    Item {
        objectName: "moment-info"
        implicitWidth: 14
        implicitHeight: 14
        Layout.preferredWidth: 14
        Layout.preferredHeight: 14

        Icon {
            name: "info"
            size: 14
            color: Theme.text_muted
        }
        HoverHandler {
            id: infoHover
        }
        PlainToolTip {
            objectName: "moment-info-tip"
            text: row.context.momentTip
            visible: infoHover.hovered
        }
    }
    Item {
        Layout.fillWidth: true
    }
}
