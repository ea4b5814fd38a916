import QtQuick
import Lumivore

// The drag preview of a quota row: a small raised pill, 28 high, with the
// agent's logo and display name (a DragGhostModel's, or the row's).
Item {
    id: ghost
    // A preview made for one drag passes its model; a reused one sets the
    // agent and name as each drag starts.
    property DragGhostModel source: null
    property int agent: source ? source.agent : 0
    property string name: source ? source.name : ""
    // The dragged row's index, for the drop.
    property int from: -1

    implicitWidth: content.implicitWidth + 20
    implicitHeight: 28

    Shadow {
        target: pill
        token: "shadow_md"
        radius: pill.radius
    }

    Rectangle {
        id: pill
        anchors.fill: parent
        radius: 6
        color: Theme.bg_raised
        border.width: 1
        border.color: Theme.border

        Row {
            id: content
            x: 10
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8

            AgentLogo {
                anchors.verticalCenter: parent.verticalCenter
                agent: ghost.agent
                side: 16
            }

            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: ghost.name
                textFormat: Text.PlainText
                font.pixelSize: 13
                color: Theme.text
            }
        }
    }
}
