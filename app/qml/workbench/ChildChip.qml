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
    // From the texts' own widths, never the row's: the row takes the chip's.
    implicitWidth: Math.min(16 + Math.ceil(numberText.implicitWidth) + (title !== "" ? 4 + titleText.fitWidth : 0), 150)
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
            id: numberText
            textFormat: Text.PlainText
            text: chip.number
            font: Styles.num12
            color: Theme.text_muted
        }
        TruncatedText {
            id: titleText
            objectName: "child-title"
            visible: chip.title !== ""
            width: Math.max(0, row.width - Math.ceil(numberText.implicitWidth) - 4)
            text: chip.title
            // The chip's own tooltip names the child.
            fullText: ""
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
