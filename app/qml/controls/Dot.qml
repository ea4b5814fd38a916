import QtQuick

// A round 8 px colour dot, the marker of legends, titles and agents.
Rectangle {
    property color dotColor: "transparent"
    implicitWidth: 8
    implicitHeight: 8
    width: 8
    height: 8
    radius: 4
    color: dotColor
}
