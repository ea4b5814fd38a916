import QtQuick
import QtQuick.Layouts
import Lumivore

// A group header of the sidebar: its label and, while the pointer is over
// the header, the fold link; only the link folds.
Item {
    id: header
    required property string label
    required property string foldLabel
    signal fold()

    implicitHeight: 16 + 14 + 4
    Layout.fillWidth: true

    HoverHandler {
        id: hover
    }
    RowLayout {
        anchors.fill: parent
        anchors.topMargin: 16
        anchors.bottomMargin: 4
        anchors.leftMargin: 16
        anchors.rightMargin: 12
        spacing: 0
        Text {
            Layout.fillWidth: true
            text: header.label
            textFormat: Text.PlainText
            font.pixelSize: 11
            font.weight: 500
            lineHeight: 14
            lineHeightMode: Text.FixedHeight
            color: Theme.text_muted
        }
        Rectangle {
            objectName: header.objectName + "-fold"
            visible: hover.hovered
            implicitWidth: foldText.implicitWidth + 8
            implicitHeight: 16
            radius: 4
            color: foldPointer.hovered ? Theme.bg_hover : "transparent"
            Text {
                id: foldText
                anchors.centerIn: parent
                text: header.foldLabel
                textFormat: Text.PlainText
                font.pixelSize: 11
                font.weight: 400
                color: Theme.text_muted
            }
            Pointer {
                id: foldPointer
                onClicked: header.fold()
            }
        }
    }
}
