import QtQuick
import Lumivore

// The drag preview of a quota row: a small raised pill, 28 high, with the
// agent's logo and display name.
Item {
    id: ghost
    required property DragGhostModel model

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
                agent: ghost.model.agent
                side: 16
            }

            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: ghost.model.name
                textFormat: Text.PlainText
                font.pixelSize: 13
                color: Theme.text
            }
        }
    }
}
