import QtQuick
import QtQuick.Layouts
import Lumivore

// The data-source table's column titles, as wide as the rows' cells.
Item {
    Layout.fillWidth: true
    implicitHeight: 26

    Rectangle {
        width: parent.width
        height: 1
        color: Theme.divider
    }
    RowLayout {
        x: 16
        width: parent.width - 32
        anchors.verticalCenter: parent.verticalCenter
        spacing: 12
        component Title: Text {
            textFormat: Text.PlainText
            font.pixelSize: 11
            font.weight: 500
            color: Theme.text_muted
        }
        Title {
            Layout.preferredWidth: 140
            text: "agent"
        }
        Title {
            Layout.preferredWidth: 64
            horizontalAlignment: Text.AlignRight
            text: "会话"
        }
        Title {
            Layout.preferredWidth: 64
            horizontalAlignment: Text.AlignRight
            text: "占用"
        }
        Title {
            Layout.fillWidth: true
            text: "位置"
        }
        Title {
            Layout.preferredWidth: 36
            horizontalAlignment: Text.AlignRight
            text: "纳入"
        }
    }
}
