pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Lumivore

// One agent of the week: its header with tokens and cost, its model and
// effort rows, folded after six.
ColumnLayout {
    id: card
    required property var modelData
    required property Journal model

    objectName: "week-agent-" + modelData.agent
    spacing: 0

    RowLayout {
        Layout.fillWidth: true
        Layout.topMargin: 6
        Layout.preferredHeight: 34
        spacing: 12
        RowLayout {
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            spacing: 8
            Dot {
                dotColor: Theme.agentColor(card.modelData.agent)
            }
            TruncatedText {
                Layout.fillWidth: true
                Layout.minimumWidth: 0
                text: card.modelData.name
                font.pixelSize: 14
                font.weight: 600
                color: Theme.text
            }
        }
        Item {
            Layout.preferredWidth: 64
        }
        Text {
            Layout.preferredWidth: 84
            horizontalAlignment: Text.AlignRight
            text: card.modelData.tokens
            textFormat: Text.PlainText
            font: Styles.num14Medium
            color: Theme.text
        }
        Text {
            Layout.preferredWidth: 64
            horizontalAlignment: Text.AlignRight
            text: card.modelData.cost
            textFormat: Text.PlainText
            font: Styles.num12
            color: Theme.text_muted
        }
    }
    Rectangle {
        Layout.fillWidth: true
        implicitHeight: 1
        color: Theme.border
    }
    Repeater {
        model: card.modelData.rows
        delegate: Item {
            id: combo
            required property var modelData
            Layout.fillWidth: true
            implicitHeight: 26
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 20
                anchors.bottomMargin: 1
                spacing: 12
                ModelCell {
                    Layout.fillWidth: true
                    Layout.minimumWidth: 0
                    row: combo.modelData
                    nameColor: Theme.text_secondary
                }
                Text {
                    Layout.preferredWidth: 64
                    horizontalAlignment: Text.AlignRight
                    text: combo.modelData.calls
                    textFormat: Text.PlainText
                    font: Styles.num12
                    color: Theme.text_muted
                }
                Text {
                    Layout.preferredWidth: 84
                    horizontalAlignment: Text.AlignRight
                    text: combo.modelData.tokens
                    textFormat: Text.PlainText
                    font: Styles.num12
                    color: Theme.text
                }
                Text {
                    Layout.preferredWidth: 64
                    horizontalAlignment: Text.AlignRight
                    text: combo.modelData.cost
                    textFormat: Text.PlainText
                    font: Styles.num12
                    color: Theme.text_muted
                }
            }
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: Theme.divider
            }
        }
    }
    Link {
        objectName: "week-more-" + card.modelData.agent
        visible: card.modelData.more !== ""
        Layout.leftMargin: 20
        Layout.preferredHeight: 26
        verticalAlignment: Text.AlignVCenter
        text: card.modelData.more
        font.pixelSize: 12
        onClicked: card.model.expandCard(1, card.modelData.agent)
    }
}
