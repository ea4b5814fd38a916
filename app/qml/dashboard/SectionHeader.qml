import QtQuick
import QtQuick.Layouts
import Lumivore

// A list section's title and subtitle on a 24 px row.
RowLayout {
    id: header
    required property string title
    required property string subtitle
    Layout.preferredHeight: 24
    spacing: 8
    Text {
        textFormat: Text.PlainText
        Layout.alignment: Qt.AlignTop // qmllint disable property type
        text: header.title
        font.pixelSize: 14
        font.weight: Font.DemiBold
        color: Theme.text
    }
    Text {
        textFormat: Text.PlainText
        Layout.alignment: Qt.AlignTop // qmllint disable property type
        text: header.subtitle
        font.pixelSize: 12
        color: Theme.text_muted
    }
}
