pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Lumivore

// The day's sessions: time, title, project and prompts; a row opens its
// session.
ColumnLayout {
    id: section
    required property Journal model
    required property var sessions
    required property string count

    spacing: 0

    TableColumns {
        id: columns
        ColumnPlan { kind: 1; width: 96 }
        ColumnPlan { kind: 0 }
        ColumnPlan { kind: 1; width: 120 }
        ColumnPlan { kind: 1; width: 56; rightAlign: true }
    }

    CardHeader {
        Layout.fillWidth: true
        Layout.bottomMargin: 4
        title: "当天的会话"
        hint: section.count
    }
    FootnoteRow {
        Layout.fillWidth: true
        columns: columns
        texts: ["时间", "会话", "项目", "提问"]
    }
    Repeater {
        model: section.sessions
        delegate: TableRow {
            id: row
            required property var modelData
            objectName: "day-session-" + modelData.index
            Layout.fillWidth: true
            clickable: true
            TapHandler {
                onTapped: section.model.openDaySession(row.modelData.index)
            }
            TableCell {
                columns: columns
                column: 0
                Text {
                    text: row.modelData.time
                    textFormat: Text.PlainText
                    wrapMode: Text.NoWrap
                    font: Styles.num12
                    color: Theme.text_muted
                }
            }
            TableCell {
                columns: columns
                column: 1
                TitleLine {
                    objectName: "day-title"
                    Layout.fillWidth: true
                    title: row.modelData.title
                    dotColor: Theme.agentColor(row.modelData.agent)
                }
            }
            TableCell {
                columns: columns
                column: 2
                TruncatedText {
                    objectName: "day-project"
                    Layout.fillWidth: true
                    text: row.modelData.project
                    font.pixelSize: 12
                    lineHeight: 17
                    lineHeightMode: Text.FixedHeight
                    color: Theme.text_muted
                    HoverHandler {
                        id: projectHover
                    }
                    PlainToolTip {
                        text: row.modelData.project
                        visible: projectHover.hovered
                    }
                }
            }
            TableCell {
                columns: columns
                column: 3
                Text {
                    text: row.modelData.prompts
                    textFormat: Text.PlainText
                    font: Styles.num12
                    color: Theme.text
                }
            }
        }
    }
}
