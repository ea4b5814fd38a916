import QtQuick
import QtQuick.Layouts
import Lumivore

// What follows the pointer while a quota row is dragged: a small raised
// pill with the agent's logo and short name.
Rectangle {
    id: ghost
    property int ordinal: 0
    property string name: ""
    // The dragged row's index, for the drop.
    property int from: -1

    implicitWidth: line.implicitWidth + 16
    implicitHeight: 26
    radius: 13
    color: Theme.bg_raised
    border.width: 1
    border.color: Theme.border_strong

    RowLayout {
        id: line
        anchors.centerIn: parent
        spacing: 6
        AgentLogo {
            agent: ghost.ordinal
            side: 14
        }
        Text {
            text: ghost.name
            textFormat: Text.PlainText
            font.pixelSize: 12
            font.weight: 500
            color: Theme.text
        }
    }
}
