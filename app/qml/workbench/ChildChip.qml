import QtQuick
import Lumivore

// One child session's chip: its number and title, at most 150 wide.
Rectangle {
    id: chip
    property string number: ""
    property string title: ""
    property string tooltip: ""
    signal clicked()

    anchors.verticalCenter: parent ? parent.verticalCenter : undefined
    implicitWidth: Math.min(row.implicitWidth + 16, 150)
    implicitHeight: 22
    radius: 6
    color: pointer.hovered ? Theme.bg_hover : Theme.bg_subtle

    Row {
        id: row
        x: 8
        width: chip.width - 16
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
        Text {
            textFormat: Text.PlainText
            id: numberText
            text: chip.number
            font: Styles.num12
            color: Theme.text_muted
        }
        TruncatedText {
            width: Math.min(implicitWidth, row.width - numberText.width - 4)
            text: chip.title
            font.pixelSize: 12
            color: pointer.hovered ? Theme.text : Theme.text_secondary
        }
    }
    Pointer {
        id: pointer
        onClicked: chip.clicked()
    }
    PlainToolTip {
        visible: pointer.hovered
        text: chip.tooltip
    }
}
