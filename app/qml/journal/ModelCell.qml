import QtQuick
import QtQuick.Layouts
import Lumivore

// The model name in the fixed-width font, then the effort or "—".
RowLayout {
    id: cell
    required property var row
    property color nameColor: Theme.text

    spacing: 6

    TruncatedText {
        objectName: "bill-model"
        Layout.preferredWidth: fitWidth
        Layout.minimumWidth: 0
        text: cell.row.model
        font.family: Styles.monoFamily
        font.pixelSize: 12
        lineHeight: 18
        lineHeightMode: Text.FixedHeight
        color: cell.nameColor
        HoverHandler {
            id: nameHover
        }
        PlainToolTip {
            text: cell.row.model
            visible: nameHover.hovered
        }
    }
    Text {
        text: cell.row.effort
        textFormat: Text.PlainText
        font.family: cell.row.hasEffort ? Styles.monoFamily : ""
        font.pixelSize: 11
        color: cell.row.hasEffort ? Theme.text_muted : Theme.text_faint
    }
    Item {
        Layout.fillWidth: true
    }
}
