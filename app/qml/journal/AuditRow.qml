pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Lumivore

// One flagged session of the audit table. The peak figure takes its own
// click, so it opens the context view and not the session as well.
TableRow {
    id: row
    required property var modelData
    required property TableColumns columns
    property bool narrow: false
    signal openRow(int index)
    signal openPeak(int index)

    objectName: "audit-" + modelData.index
    clickable: true

    TapHandler {
        onTapped: row.openRow(row.modelData.index)
    }
    TableCell {
        columns: row.columns
        column: 0
        TitleLine {
            objectName: "audit-title"
            Layout.fillWidth: true
            title: row.modelData.title
            dotColor: row.modelData.agent >= 0 ? Theme.agentColor(row.modelData.agent) : Theme.text_muted
        }
    }
    TableCell {
        columns: row.columns
        column: 1
        Text {
            text: row.modelData.tokens
            textFormat: Text.PlainText
            font: Styles.num14Medium
            color: Theme.text
        }
    }
    TableCell {
        columns: row.columns
        column: 2
        Text {
            text: row.modelData.costCalls
            textFormat: Text.PlainText
            wrapMode: Text.NoWrap
            font: Styles.num12
            color: Theme.text_muted
        }
    }
    TableCell {
        visible: !row.narrow
        columns: row.columns
        column: row.narrow ? 9 : 3
        Link {
            id: peakLink
            objectName: "audit-peak-" + row.modelData.index
            text: row.modelData.peak
            font: Styles.num12
            onClicked: row.openPeak(row.modelData.index)
            PlainToolTip {
                text: "在上下文页查看峰值时刻"
                visible: peakLink.hovered
            }
        }
    }
    TableCell {
        columns: row.columns
        column: row.narrow ? 3 : 4
        Row {
            objectName: "audit-badges-" + row.modelData.index
            Layout.fillWidth: true
            spacing: 4
            clip: true
            Repeater {
                model: row.modelData.badges
                delegate: Pill {
                    required property string modelData
                    tone: 3
                    text: modelData
                }
            }
            HoverHandler {
                id: badgeHover
            }
            PlainToolTip {
                text: row.modelData.badgeTip
                visible: badgeHover.hovered && row.modelData.badgeTip !== ""
            }
        }
    }
}
