import QtQuick
import QtQuick.Layouts
import Lumivore

// A card's title row: the title keeps its width, the optional hint
// ("card-note") takes what is left on one line and shows its whole text as
// a tooltip when hovered.
RowLayout {
    id: header
    required property string title
    // Empty: no hint element at all.
    property string hint: ""

    spacing: 8

    Text {
        objectName: "card-title"
        // Qt 6.4's type descriptions lack Layout.alignment's type and the Qt enums.
        Layout.alignment: Qt.AlignBaseline // qmllint disable type
        text: header.title
        textFormat: Text.PlainText
        font.pixelSize: 14
        font.weight: 600
        lineHeight: 20
        lineHeightMode: Text.FixedHeight
        color: Theme.text
    }
    TruncatedText {
        id: note
        objectName: "card-note"
        visible: header.hint !== ""
        // Qt 6.4's type descriptions lack Layout.alignment's type and the Qt enums.
        Layout.alignment: Qt.AlignBaseline // qmllint disable type
        Layout.fillWidth: true
        Layout.preferredWidth: 0
        Layout.minimumWidth: 0
        text: header.hint
        font.pixelSize: 12
        lineHeight: 17
        lineHeightMode: Text.FixedHeight
        color: Theme.text_muted

        readonly property alias tipText: tip.text
        HoverHandler {
            id: noteHover
        }
        PlainToolTip {
            id: tip
            text: header.hint
            visible: noteHover.hovered
        }
    }
}
