pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Lumivore

// The guide's first page: one row per agent found, with its box, place and
// session count, then the agents not found.
ColumnLayout {
    id: page
    required property OnboardingView view

    Layout.fillWidth: true
    spacing: 6

    Repeater {
        model: page.view.agents
        delegate: Rectangle {
            id: agentRow
            required property var modelData
            required property int index
            objectName: "ob-agent-" + index
            Layout.fillWidth: true
            implicitHeight: line.implicitHeight + 10
            radius: 8
            color: "transparent"
            border.width: 1
            border.color: Theme.border

            RowLayout {
                id: line
                x: 10
                width: parent.width - 20
                anchors.verticalCenter: parent.verticalCenter
                spacing: 10
                TickBox {
                    objectName: "ob-include-" + agentRow.index
                    checked: agentRow.modelData.included
                    onToggled: value => page.view.setAgentEnabled(agentRow.index, value)
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.minimumWidth: 0
                    spacing: 0
                    RowLayout {
                        spacing: 6
                        Rectangle {
                            implicitWidth: 8
                            implicitHeight: 8
                            radius: 4
                            color: Theme.agentColor(agentRow.modelData.ordinal)
                        }
                        Text {
                            text: agentRow.modelData.name
                            textFormat: Text.PlainText
                            font.pixelSize: 13
                            font.weight: 500
                            color: Theme.text
                        }
                    }
                    TruncatedText {
                        Layout.fillWidth: true
                        text: agentRow.modelData.location
                        font.family: Styles.monoFamily
                        font.pixelSize: 11
                        color: Theme.text_muted
                    }
                }
                Text {
                    text: agentRow.modelData.count
                    textFormat: Text.PlainText
                    font: Styles.num12
                    color: Theme.text_muted
                }
            }
        }
    }

    RowLayout {
        visible: page.view.missingText !== ""
        Layout.fillWidth: true
        Layout.margins: 4
        Layout.leftMargin: 2
        Layout.rightMargin: 2
        spacing: 12
        Text {
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            Layout.alignment: Qt.AlignTop // qmllint disable property type
            text: page.view.missingText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 12
            color: Theme.text_muted
        }
        Text {
            objectName: "ob-manual"
            Layout.alignment: Qt.AlignTop // qmllint disable property type
            text: "手动指定位置…"
            textFormat: Text.PlainText
            font.pixelSize: 12
            color: Theme.link
            opacity: 0.45
            HoverHandler {
                id: manualHover
            }
            PlainToolTip {
                visible: manualHover.hovered
                text: "即将支持"
            }
        }
    }
}
