import QtQuick
import QtQuick.Layouts
import Lumivore

// A compact empty state: a 48 px illustration beside a title and an
// optional subtitle.
RowLayout {
    id: empty
    property int kind: 0
    required property string title
    property string subtitle: ""

    spacing: 12

    Illustration {
        objectName: "empty-art"
        kind: empty.kind
        size: 48
    }
    ColumnLayout {
        Layout.fillWidth: true
        Layout.preferredWidth: 0
        Layout.minimumWidth: 0
        spacing: 2
        Text {
            objectName: "empty-title"
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            text: empty.title
            font.pixelSize: 14
            font.weight: 600
            lineHeight: 20
            lineHeightMode: Text.FixedHeight
            color: Theme.text
        }
        Text {
            objectName: "empty-subtitle"
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            visible: empty.subtitle !== ""
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            text: empty.subtitle
            font.pixelSize: 12
            lineHeight: 17
            lineHeightMode: Text.FixedHeight
            color: Theme.text_muted
        }
    }
}
