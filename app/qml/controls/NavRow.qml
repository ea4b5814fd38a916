import QtQuick
import QtQuick.Layouts
import Lumivore

// A 28 px navigation row: an icon, a colour dot or an empty 16 px slot, the
// label and an optional count with thousands separators.
Rectangle {
    id: row
    enum Mark { IconMark, DotMark, NoMark }
    property int mark: NavRow.NoMark
    property string iconName: ""
    property color markColor: "transparent"
    required property string label
    property bool hasCount: false
    property real count: 0
    property bool selected: false
    property bool focused: false
    readonly property bool hovered: hover.hovered

    readonly property color iconColor: selected ? (focused ? Theme.accent : Theme.text) : Theme.text_muted

    implicitHeight: 28
    height: 28
    radius: 6
    color: selected ? (focused ? Theme.accent_bg : Theme.bg_selected)
                    : hover.hovered ? Theme.bg_hover : "transparent"

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        spacing: 8

        Item {
            objectName: "nav-mark"
            implicitWidth: 16
            implicitHeight: 16
            Icon {
                objectName: "nav-icon"
                visible: row.mark === NavRow.IconMark
                anchors.centerIn: parent
                name: row.iconName
                color: row.iconColor
                // No name to look up without an icon.
                source: row.mark === NavRow.IconMark ? Assets.iconSource(name, color) : ""
            }
            Dot {
                objectName: "nav-dot"
                visible: row.mark === NavRow.DotMark
                anchors.centerIn: parent
                dotColor: row.markColor
            }
        }
        TruncatedText {
            objectName: "nav-label"
            Layout.fillWidth: true
            Layout.preferredWidth: 0
            Layout.minimumWidth: 0
            text: row.label
            font.pixelSize: 14
            font.weight: row.selected ? 500 : 400
            lineHeight: 21
            lineHeightMode: Text.FixedHeight
            color: row.selected ? Theme.text : Theme.text_secondary
        }
        Text {
            objectName: "nav-count"
            visible: row.hasCount
            text: CardRules.thousands(row.count)
            textFormat: Text.PlainText
            font.family: Styles.num12.family
            font.pixelSize: 12
            color: Theme.text_muted
        }
    }
    HoverHandler {
        id: hover
        // Qt 6.4's type descriptions lack HoverHandler.cursorShape and the cursor enum.
        cursorShape: Qt.PointingHandCursor // qmllint disable type
    }
}
