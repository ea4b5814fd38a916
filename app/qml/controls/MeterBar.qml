import QtQuick
import Lumivore

// A thin 4 px meter: a track and a fill of the given share of it.
Rectangle {
    id: meter
    property color fillColor: Theme.accent
    property real fraction: 0

    implicitWidth: 100
    implicitHeight: 4
    height: 4
    radius: 2
    color: Theme.quota_meter_bg
    clip: true

    Rectangle {
        objectName: "meter-fill"
        width: meter.width * CardRules.meterFraction(meter.fraction)
        height: parent.height
        radius: 2
        color: meter.fillColor
    }
}
