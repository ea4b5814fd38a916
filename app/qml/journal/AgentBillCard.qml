pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Lumivore

// One agent's card of the day bill: logo, name, quota pill, its figures,
// and its rows by model and effort, folded after six.
Rectangle {
    id: card
    required property var modelData
    required property Journal model

    objectName: "bill-card-" + modelData.agent
    implicitHeight: column.implicitHeight + 20
    radius: 8
    color: Theme.bg_raised
    border.width: 1
    border.color: Theme.border

    ColumnLayout {
        id: column
        x: 16
        y: 12
        width: parent.width - 32
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.bottomMargin: 8
            spacing: 8
            AgentLogo {
                agent: card.modelData.agent
                side: 18
            }
            Text {
                text: card.modelData.name
                textFormat: Text.PlainText
                font.pixelSize: 14
                font.weight: 600
                color: Theme.text
            }
            Pill {
                visible: card.modelData.hasQuota
                tone: card.modelData.quotaTone
                text: card.modelData.quota
            }
            Text {
                visible: !card.modelData.hasQuota
                text: card.modelData.quota
                textFormat: Text.PlainText
                font.pixelSize: 12
                color: Theme.text_muted
            }
            Item {
                Layout.fillWidth: true
            }
            ColumnLayout {
                spacing: 0
                Text {
                    Layout.alignment: Qt.AlignRight // qmllint disable type
                    text: card.modelData.tokens
                    textFormat: Text.PlainText
                    font: Styles.num20Medium
                    color: Theme.text
                }
                Text {
                    Layout.alignment: Qt.AlignRight // qmllint disable type
                    text: card.modelData.sub
                    textFormat: Text.PlainText
                    font: Styles.num12
                    color: Theme.text_muted
                }
            }
        }
        Repeater {
            model: card.modelData.rows
            delegate: BillRow {
                Layout.fillWidth: true
            }
        }
        Link {
            objectName: "bill-more-" + card.modelData.agent
            visible: card.modelData.more !== ""
            Layout.preferredHeight: 26
            verticalAlignment: Text.AlignVCenter
            text: card.modelData.more
            font.pixelSize: 12
            onClicked: card.model.expandCard(0, card.modelData.agent)
        }
    }
}
