pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Lumivore

// The selected call: its context size, number, time and model, the bar of
// its composition, the composition table and how the parts are estimated.
ColumnLayout {
    id: card
    required property ContextViewModel context

    spacing: 12

    // One baseline: the size, then its call and model 8 px after it.
    RowLayout {
        objectName: "ctx-size-line"
        Layout.fillWidth: true
        spacing: 4

        Text {
            objectName: "ctx-size"
            // Qt 6.4's type descriptions lack Layout.alignment's type and the Qt enums.
            Layout.alignment: Qt.AlignBaseline // qmllint disable type
            Layout.rightMargin: 4
            text: card.context.sizeText
            textFormat: Text.PlainText
            wrapMode: Text.NoWrap
            font: Styles.num20Medium
            lineHeight: Styles.num20MediumLineHeight
            lineHeightMode: Text.FixedHeight
            color: Theme.text
        }
        Text {
            objectName: "ctx-call"
            Layout.alignment: Qt.AlignBaseline // qmllint disable type
            text: card.context.callLine
            textFormat: Text.PlainText
            wrapMode: Text.NoWrap
            font.pixelSize: 12
            lineHeight: 17
            lineHeightMode: Text.FixedHeight
            color: Theme.text_muted
        }
        TruncatedText {
            objectName: "ctx-model"
            Layout.alignment: Qt.AlignBaseline // qmllint disable type
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            text: card.context.modelName
            font.family: "monospace"
            font.pixelSize: 12
            lineHeight: 18
            lineHeightMode: Text.FixedHeight
            color: Theme.text_muted
            tipAlways: true
        }
    }

    ContextBar {
        objectName: "ctx-bar"
        Layout.fillWidth: true
        Layout.preferredHeight: 14
        kinds: card.context.barKinds
        counts: card.context.barCounts
        total: card.context.barTotal
    }

    ColumnLayout {
        objectName: "ctx-parts"
        Layout.fillWidth: true
        spacing: 0

        TableColumns {
            id: partColumns
            ColumnPlan {
                kind: 0
            }
            ColumnPlan {
                kind: 1
                width: 88
                rightAlign: true
            }
            ColumnPlan {
                kind: 1
                width: 56
                rightAlign: true
            }
        }
        FootnoteRow {
            Layout.fillWidth: true
            columns: partColumns
            texts: card.context.partHeaders
        }
        Repeater {
            model: card.context.parts
            delegate: TableRow {
                id: partRow
                required property int index
                required property int kind
                required property string label
                required property string tokens
                required property string share
                objectName: "part-" + partRow.index
                Layout.fillWidth: true

                TableCell {
                    columns: partColumns
                    column: 0
                    RowLayout {
                        Layout.fillWidth: true
                        Layout.minimumWidth: 0
                        spacing: 8
                        Rectangle {
                            Layout.preferredWidth: 8
                            Layout.preferredHeight: 8
                            radius: 2
                            color: Theme.contextPartColor(partRow.kind)
                        }
                        TruncatedText {
                            objectName: "part-label"
                            Layout.fillWidth: true
                            Layout.minimumWidth: 0
                            text: partRow.label
                            // The table row's text.
                            font.pixelSize: 14
                            lineHeight: 21
                            lineHeightMode: Text.FixedHeight
                            color: Theme.text
                        }
                    }
                }
                TableCell {
                    columns: partColumns
                    column: 1
                    Text {
                        text: partRow.tokens
                        textFormat: Text.PlainText
                        font: Styles.num14Medium
                        lineHeight: Styles.num14MediumLineHeight
                        lineHeightMode: Text.FixedHeight
                        color: Theme.text
                    }
                }
                TableCell {
                    columns: partColumns
                    column: 2
                    Text {
                        text: partRow.share
                        textFormat: Text.PlainText
                        font: Styles.num12
                        lineHeight: Styles.num12LineHeight
                        lineHeightMode: Text.FixedHeight
                        color: Theme.text_muted
                    }
                }
            }
        }
    }

    Text {
        objectName: "ctx-footnote"
        Layout.fillWidth: true
        text: card.context.footnote
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: 12
        lineHeight: 17
        lineHeightMode: Text.FixedHeight
        color: Theme.text_muted
    }
}
