import QtQuick
import QtQuick.Layouts
import Lumivore

// One working agent's card: logo, name and status dot, today's figure with
// its running-total sparkline, and the status line with the project chip.
// A click on the card scopes to the agent; the chip opens its session.
Rectangle {
    id: card
    required property var info
    property real pulse: 1
    signal opened(int agent)
    signal chipOpened(string key)

    readonly property color agentColor: Theme.agentColor(card.info.agent)
    readonly property bool running: card.info.running

    function tinted(a: real): color {
        return Qt.rgba(card.agentColor.r, card.agentColor.g, card.agentColor.b, a)
    }
    function live(a: real): color {
        return Qt.rgba(Theme.live.r, Theme.live.g, Theme.live.b, a)
    }

    objectName: card.info.id
    width: 196
    height: 84
    radius: 8
    clip: true
    border.width: 1
    border.color: area.containsMouse
                  ? (card.running ? card.tinted(0.7) : Theme.border_strong)
                  : (card.running ? card.tinted(0.45) : Theme.border)
    gradient: Gradient {
        GradientStop {
            position: 0
            color: card.running ? Qt.tint(Theme.bg_raised, card.tinted(0.06)) : Theme.bg_raised
        }
        GradientStop {
            position: 1
            color: Theme.bg_raised
        }
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor // qmllint disable type property
        onClicked: card.opened(card.info.agent)
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.topMargin: 9
        anchors.rightMargin: 11
        anchors.bottomMargin: 8
        anchors.leftMargin: 11
        spacing: 4

        RowLayout {
            Layout.fillWidth: true
            spacing: 7
            AgentLogo {
                agent: card.info.agent
                side: 18
            }
            TruncatedText {
                Layout.fillWidth: true
                Layout.minimumWidth: 0
                text: card.info.name
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: Theme.text
            }
            Rectangle {
                objectName: "status-dot"
                implicitWidth: 13
                implicitHeight: 13
                radius: 6.5
                color: card.info.lit ? card.live(0.22 * card.pulse) : "transparent"
                Rectangle {
                    anchors.centerIn: parent
                    width: 7
                    height: 7
                    radius: 3.5
                    color: card.info.lit ? card.live(card.pulse) : Theme.border_strong
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Text {
                textFormat: Text.PlainText
                Layout.alignment: Qt.AlignBottom // qmllint disable property type
                text: card.info.today
                font.pixelSize: 18
                font.weight: Font.Medium
                font.family: Styles.num12.family
                lineHeight: 22
                lineHeightMode: Text.FixedHeight
                color: Theme.text
            }
            Item {
                Layout.fillWidth: true
            }
            SparklineItem {
                Layout.alignment: Qt.AlignBottom // qmllint disable property type
                implicitWidth: 64
                implicitHeight: 22
                visible: card.info.sparkCount > 0
                values: card.info.spark
                count: card.info.sparkCount
                color: card.agentColor
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 3
            Text {
                textFormat: Text.PlainText
                visible: text !== ""
                text: card.info.before
                font.pixelSize: 11
                color: card.running ? Theme.text_secondary : Theme.text_muted
            }
            TruncatedText {
                id: chip
                objectName: "card-proj-" + card.info.agentId
                Layout.fillWidth: true
                Layout.maximumWidth: implicitWidth
                Layout.minimumWidth: 0
                text: card.info.project
                font.pixelSize: 11
                font.underline: chipArea.containsMouse
                color: card.running ? Theme.text_secondary : Theme.text_muted
                MouseArea {
                    id: chipArea
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor // qmllint disable type property
                    // Takes the click, so the card's own does not fire.
                    onClicked: card.chipOpened(card.info.key)
                }
                tipAlways: true
            }
            Text {
                textFormat: Text.PlainText
                visible: text !== ""
                text: card.info.after
                font.pixelSize: 11
                color: card.running ? Theme.text_secondary : Theme.text_muted
            }
            Item {
                Layout.fillWidth: true
            }
        }
    }
}
