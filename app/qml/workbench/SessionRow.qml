import QtQuick
import QtQuick.Layouts
import Lumivore

// A 64 px row of the session list: star, title, hidden pill and time over
// the agent dot, the note or the project with its sub-agents, the tokens
// and the cost. Every text is the model's.
ListRow {
    id: row
    required property Workbench workbench
    required property int index
    required property string key
    required selected
    required property int agent
    required property bool starred
    required property string shownTitle
    required property bool dimmed
    required property string hiddenPill
    required property string note
    required property string project
    required property string subagents
    required property string tokensText
    required property string costText
    required property string timeText

    objectName: "session-" + index
    rowHeight: 64
    focused: workbench.listFocused
    opacity: dimmed ? 0.55 : 1

    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        Icon {
            objectName: "row-star"
            visible: row.starred
            name: "star-fill"
            size: 12
            color: Theme.star
        }
        TruncatedText {
            objectName: "row-title"
            Layout.fillWidth: true
            Layout.preferredWidth: 0
            Layout.minimumWidth: 0
            text: row.shownTitle
            font.pixelSize: 14
            font.weight: 500
            lineHeight: 21
            lineHeightMode: Text.FixedHeight
            color: Theme.text
        }
        Pill {
            objectName: "row-hidden"
            visible: row.hiddenPill !== ""
            tone: 0
            text: row.hiddenPill
        }
        Text {
            objectName: "row-time"
            text: row.timeText
            textFormat: Text.PlainText
            font: Styles.num12
            color: Theme.text_muted
        }
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        Dot {
            dotColor: Theme.agentColor(row.agent)
        }
        TruncatedText {
            objectName: "row-note"
            visible: row.note !== ""
            Layout.fillWidth: true
            Layout.preferredWidth: 0
            Layout.minimumWidth: 0
            text: row.note
            font.pixelSize: 12
            lineHeight: 17
            lineHeightMode: Text.FixedHeight
            color: Theme.text_secondary
        }
        TruncatedText {
            objectName: "row-project"
            visible: row.note === ""
            Layout.minimumWidth: 0
            Layout.maximumWidth: fitWidth
            Layout.fillWidth: true
            text: row.project
            font.pixelSize: 12
            lineHeight: 17
            lineHeightMode: Text.FixedHeight
            color: Theme.text_muted
        }
        Text {
            objectName: "row-subagents"
            visible: row.note === "" && row.subagents !== ""
            text: row.subagents
            textFormat: Text.PlainText
            font.pixelSize: 12
            color: Theme.text_muted
        }
        Item {
            visible: row.note === ""
            Layout.fillWidth: true
            Layout.preferredWidth: 0
        }
        Text {
            objectName: "row-tokens"
            visible: row.tokensText !== ""
            text: row.tokensText
            textFormat: Text.PlainText
            font.family: Styles.num12.family
            font.pixelSize: 12
            font.weight: 500
            color: Theme.text
        }
        Text {
            objectName: "row-cost"
            visible: row.costText !== ""
            text: row.costText
            textFormat: Text.PlainText
            font: Styles.num12
            color: Theme.text_muted
        }
    }

    Pointer {
        parent: row
        onClicked: row.workbench.sessionRowClicked(row.key)
    }
    // A right press opens the row, then its session's menu.
    MouseArea {
        parent: row
        anchors.fill: parent
        // Qt 6.4's type descriptions lack acceptedButtons' type and the Qt button values.
        acceptedButtons: Qt.RightButton // qmllint disable type
        onPressed: mouse => row.workbench.sessionRowRightPressed(row.key, row.mapToItem(null, mouse.x, mouse.y))
    }
}
