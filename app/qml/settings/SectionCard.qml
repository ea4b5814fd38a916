import QtQuick
import QtQuick.Layouts
import Lumivore

// A titled card of the settings page: the title with its note on one line
// or stacked, then the caller's rows.
Rectangle {
    id: card
    property string title: ""
    property string note: ""
    property bool stacked: false
    default property alias rows: body.data

    Layout.fillWidth: true
    implicitHeight: column.implicitHeight + 2
    radius: 8
    color: Theme.bg_raised
    border.width: 1
    border.color: Theme.border

    ColumnLayout {
        id: column
        x: 1
        y: 1
        width: parent.width - 2
        spacing: 0

        Item {
            Layout.fillWidth: true
            implicitHeight: header.implicitHeight + 24

            GridLayout {
                id: header
                x: 16
                y: 12
                width: parent.width - 32
                flow: card.stacked ? GridLayout.TopToBottom : GridLayout.LeftToRight
                rows: card.stacked ? 2 : 1
                columnSpacing: 8
                rowSpacing: 2

                Text {
                    objectName: "card-title"
                    text: card.title
                    textFormat: Text.PlainText
                    font.pixelSize: 14
                    font.weight: 600
                    lineHeight: 20
                    lineHeightMode: Text.FixedHeight
                    color: Theme.text
                    Layout.alignment: Qt.AlignBaseline // qmllint disable property type
                }
                Text {
                    objectName: "card-note"
                    visible: card.note !== ""
                    text: card.note
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: 12
                    lineHeight: 17
                    lineHeightMode: Text.FixedHeight
                    color: Theme.text_muted
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignBaseline // qmllint disable property type
                }
            }
        }

        ColumnLayout {
            id: body
            Layout.fillWidth: true
            spacing: 0
        }
    }
}
