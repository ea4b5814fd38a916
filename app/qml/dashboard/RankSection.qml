pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Lumivore

// A ranked list of today: model or project rows with their tokens, cost
// and share; a row marked clickable asks for its index.
ColumnLayout {
    id: section
    required property string title
    required property string first
    required property var rows
    property string rowName: "model"
    property bool mono: true
    signal rowClicked(int index)
    Layout.fillWidth: true
    spacing: 0
    visible: section.rows.length > 0
    TableColumns {
        id: rankColumns
        ColumnPlan {
            kind: 0
        }
        ColumnPlan {
            kind: 1
            width: 84
            rightAlign: true
        }
        ColumnPlan {
            kind: 1
            width: 64
            rightAlign: true
        }
        ColumnPlan {
            kind: 1
            width: 48
            rightAlign: true
        }
    }
    SectionHeader {
        title: section.title
        subtitle: "今日"
    }
    FootnoteRow {
        Layout.fillWidth: true
        columns: rankColumns
        texts: [section.first, "token", "API 等价", "占比"]
    }
    Repeater {
        model: section.rows
        delegate: TableRow {
            id: rankRow
            required property var modelData
            required property int index
            Layout.fillWidth: true
            objectName: section.rowName + "-" + rankRow.index
            clickable: rankRow.modelData.clickable === true
            TapHandler {
                enabled: rankRow.clickable
                onTapped: section.rowClicked(rankRow.index)
            }
            TableCell {
                columns: rankColumns
                column: 0
                // Models in the fixed font, projects in the row's own.
                TruncatedText {
                    objectName: "rank-" + section.rowName
                    visible: section.mono
                    Layout.fillWidth: true
                    Layout.minimumWidth: 0
                    text: rankRow.modelData.name
                    font.family: "monospace"
                    font.pixelSize: 12
                    color: Theme.text
                }
                TruncatedText {
                    objectName: "rank-" + section.rowName
                    visible: !section.mono
                    Layout.fillWidth: true
                    Layout.minimumWidth: 0
                    text: rankRow.modelData.name
                    font.pixelSize: 14
                    color: Theme.text
                }
            }
            TableCell {
                columns: rankColumns
                column: 1
                Figure {
                    large: true
                    text: rankRow.modelData.tokens
                }
            }
            TableCell {
                columns: rankColumns
                column: 2
                Figure {
                    text: rankRow.modelData.cost
                }
            }
            TableCell {
                columns: rankColumns
                column: 3
                Figure {
                    text: rankRow.modelData.share
                }
            }
        }
    }
}
