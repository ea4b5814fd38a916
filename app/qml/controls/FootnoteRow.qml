pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Lumivore

// The header row above a list's columns: 24 px, one small muted text per
// column, laid out by the same column plans as the rows below.
Item {
    id: row
    required property TableColumns columns
    property list<string> texts

    implicitHeight: 24
    height: 24

    RowLayout {
        anchors.fill: parent
        anchors.bottomMargin: 1
        spacing: 12
        Repeater {
            model: row.texts.length
            delegate: TableCell {
                id: cell
                required property int index
                objectName: "footnote-" + index
                columns: row.columns
                column: index
                Text {
                    text: row.texts[cell.index]
                    textFormat: Text.PlainText
                    wrapMode: Text.NoWrap
                    font.pixelSize: 11
                    font.weight: 500
                    lineHeight: 14
                    lineHeightMode: Text.FixedHeight
                    color: Theme.text_muted
                }
            }
        }
    }
    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Theme.border
    }
}
