pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Lumivore

// The largest items in the context at the selected call; an item with a
// message jumps to it in the conversation.
ColumnLayout {
    id: section
    required property ContextViewModel context

    objectName: "ctx-items"
    spacing: 0

    CardHeader {
        Layout.fillWidth: true
        Layout.bottomMargin: 4
        title: section.context.itemsTitle
        hint: section.context.itemsHint
    }
    TableColumns {
        id: itemColumns
        ColumnPlan {
            kind: 1
            width: 76
            rightAlign: true
        }
        ColumnPlan {
            kind: 1
            width: 44
        }
        ColumnPlan {
            kind: 0
        }
    }
    FootnoteRow {
        Layout.fillWidth: true
        columns: itemColumns
        texts: section.context.itemHeaders
    }
    Repeater {
        model: section.context.items
        delegate: TableRow {
            id: itemRow
            required property int index
            required property int kind
            required property string tokens
            required property string time
            required property string label
            required property bool hasMessage
            objectName: "ctx-item-" + itemRow.index
            Layout.fillWidth: true
            // A row without a message takes no pointer at all.
            clickable: itemRow.hasMessage

            TapHandler {
                enabled: itemRow.clickable
                onTapped: section.context.openItem(itemRow.index)
            }
            TableCell {
                columns: itemColumns
                column: 0
                RowLayout {
                    spacing: 6
                    Rectangle {
                        Layout.preferredWidth: 8
                        Layout.preferredHeight: 8
                        radius: 2
                        color: Theme.contextPartColor(itemRow.kind)
                    }
                    Text {
                        text: itemRow.tokens
                        textFormat: Text.PlainText
                        font: Styles.num14Medium
                        color: Theme.text
                    }
                }
            }
            TableCell {
                columns: itemColumns
                column: 1
                Text {
                    text: itemRow.time
                    textFormat: Text.PlainText
                    font: Styles.num12
                    color: Theme.text_muted
                }
            }
            TableCell {
                columns: itemColumns
                column: 2
                TruncatedText {
                    Layout.fillWidth: true
                    Layout.minimumWidth: 0
                    text: itemRow.label
                    font.pixelSize: 12
                    lineHeight: 17
                    lineHeightMode: Text.FixedHeight
                    color: Theme.text
                }
            }
        }
    }
}
