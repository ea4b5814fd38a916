import QtQuick
import QtQuick.Layouts
import Lumivore

// A group header of the sidebar: its label and, while the pointer is over
// the header, the fold link, named as the header is; only the link folds.
// Hidden, the link keeps its place, so the label never moves.
Item {
    id: header
    required property string groupId
    required property string label
    required property string foldLabel
    signal fold()

    objectName: groupId + "-row"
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
        Text {
            objectName: header.groupId
            opacity: hover.hovered ? 1 : 0
            text: header.foldLabel
            textFormat: Text.PlainText
            font.pixelSize: 11
            font.weight: 400
            lineHeight: 14
            lineHeightMode: Text.FixedHeight
            color: foldPointer.hovered ? Theme.text : Theme.text_muted
            Pointer {
                id: foldPointer
                interactive: hover.hovered
                onClicked: header.fold()
            }
        }
    }
}
