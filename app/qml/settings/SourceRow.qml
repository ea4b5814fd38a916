pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Lumivore

// One found data source: agent, sessions, disk use, where, and the include
// switch; a source with two or more places opens the list of them.
ColumnLayout {
    id: source
    required property var modelData
    required property int index
    required property SettingsView view
    readonly property color ink: modelData.included ? Theme.text : Theme.text_muted

    Layout.fillWidth: true
    spacing: 0

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: 1
        color: Theme.divider
    }
    Item {
        objectName: "source-" + source.index
        Layout.fillWidth: true
        implicitHeight: 34

        HoverHandler {
            id: rowHover
        }
        PlainToolTip {
            visible: rowHover.hovered && source.modelData.tooltip !== ""
            text: source.modelData.tooltip
        }
        Pointer {
            interactive: source.modelData.expandable
            onClicked: source.view.toggleSource(source.index)
        }
        RowLayout {
            x: 16
            width: parent.width - 32
            anchors.verticalCenter: parent.verticalCenter
            spacing: 12

            RowLayout {
                Layout.preferredWidth: 140
                Layout.maximumWidth: 140
                spacing: 8
                AgentLogo {
                    agent: source.modelData.ordinal
                    side: 16
                    opacity: source.modelData.included ? 1 : 0.4
                }
                TruncatedText {
                    Layout.fillWidth: true
                    text: source.modelData.name
                    font.pixelSize: 13
                    color: source.ink
                }
            }
            Text {
                Layout.preferredWidth: 64
                horizontalAlignment: Text.AlignRight
                text: source.modelData.sessions
                textFormat: Text.PlainText
                font: Styles.num12
                color: source.ink
            }
            Text {
                Layout.preferredWidth: 64
                horizontalAlignment: Text.AlignRight
                text: source.modelData.bytes
                textFormat: Text.PlainText
                font: Styles.num12
                color: Theme.text_muted
            }
            TruncatedText {
                Layout.fillWidth: true
                text: source.modelData.location
                font.family: Styles.monoFamily
                font.pixelSize: 12
                color: Theme.text_muted
            }
            // Presses here stay here: they never open the row's list.
            Item {
                objectName: "include-" + source.index
                Layout.preferredWidth: 36
                implicitHeight: includeSwitch.implicitHeight
                MouseArea {
                    anchors.fill: parent
                }
                ToggleSwitch {
                    id: includeSwitch
                    objectName: "include-switch-" + source.index
                    anchors.right: parent.right
                    small: true
                    on: source.modelData.included
                    onToggled: value => source.view.setSourceIncluded(source.index, value)
                }
            }
        }
    }
    ColumnLayout {
        Layout.fillWidth: true
        Layout.leftMargin: 320
        Layout.rightMargin: 16
        Layout.bottomMargin: 8
        visible: source.modelData.expanded
        spacing: 0
        Repeater {
            model: source.modelData.roots
            delegate: TruncatedText {
                required property string modelData
                Layout.fillWidth: true
                Layout.preferredHeight: 20
                text: modelData
                font.family: Styles.monoFamily
                font.pixelSize: 12
                color: Theme.text_muted
            }
        }
    }
}
