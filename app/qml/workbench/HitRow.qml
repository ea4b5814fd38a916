import QtQuick
import QtQuick.Layouts
import Lumivore

// A 64 px row of the hit list: the agent dot, the title (with its parent's
// for a sub-agent), the match count and the time over the highlighted
// snippet, or "标题匹配" when only the title matched.
ListRow {
    id: row
    required property Workbench workbench
    required property int index
    required selected
    required property int agent
    required property string shownTitle
    required property string countText
    required property string timeText
    required property string snippet
    required property bool titleOnly

    objectName: "hit-" + index
    rowHeight: 64
    focused: workbench.listFocused

    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        Dot {
            dotColor: Theme.agentColor(row.agent)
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
            objectName: "row-count"
            visible: row.countText !== ""
            tone: 1
            text: row.countText
        }
        Text {
            objectName: "row-time"
            visible: row.timeText !== ""
            text: row.timeText
            textFormat: Text.PlainText
            font: Styles.num12
            color: Theme.text_muted
        }
    }
    Item {
        Layout.fillWidth: true
        Layout.preferredHeight: 17
        HighlightedText {
            objectName: "row-snippet"
            visible: !row.titleOnly
            anchors.fill: parent
            text: row.snippet
            query: row.workbench.searchText
            font.pixelSize: 12
            color: Theme.text_muted
        }
        Pill {
            objectName: "row-title-match"
            visible: row.titleOnly
            anchors.verticalCenter: parent.verticalCenter
            tone: 6
            text: "标题匹配"
        }
    }

    Pointer {
        parent: row
        onClicked: row.workbench.hitRowClicked(row.index)
    }
    // A right press opens the row, then its session's menu.
    MouseArea {
        parent: row
        anchors.fill: parent
        // Qt 6.4's type descriptions lack acceptedButtons' type and the Qt button values.
        acceptedButtons: Qt.RightButton // qmllint disable type
        onPressed: mouse => row.workbench.hitRowRightPressed(row.index, row.mapToItem(null, mouse.x, mouse.y))
    }
}
