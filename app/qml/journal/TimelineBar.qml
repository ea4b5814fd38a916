import QtQuick
import QtQuick.Layouts
import Lumivore

// One active period of a session on its agent's track, with the rich
// tooltip of the session, the period and its tokens.
Rectangle {
    id: bar
    required property var modelData
    required property real bedWidth
    signal clicked(int session)

    objectName: "tl-" + modelData.id
    x: CardRules.timelineBarX(modelData.left, bedWidth)
    y: 2
    width: CardRules.timelineBarWidth(modelData.left, modelData.width, bedWidth)
    height: 12
    radius: 3
    color: Theme.agentColor(modelData.agent)
    opacity: modelData.dim ? 0.4 : 1
    border.width: pointer.hovered ? 1.5 : 0
    border.color: Theme.ink

    Pointer {
        id: pointer
        onClicked: bar.clicked(bar.modelData.session)
    }
    ThemedToolTip {
        visible: pointer.hovered
        padding: 8
        contentItem: ColumnLayout {
            spacing: 0
            Text {
                Layout.minimumWidth: 150
                Layout.maximumWidth: 300
                Layout.bottomMargin: 4
                text: bar.modelData.title
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 12
                font.weight: 500
                color: Theme.text
            }
            Text {
                Layout.preferredHeight: 20
                verticalAlignment: Text.AlignVCenter
                text: bar.modelData.period
                textFormat: Text.PlainText
                font: Styles.num12
                color: Theme.text_muted
            }
            RowLayout {
                Layout.fillWidth: true
                Layout.preferredHeight: 20
                spacing: 0
                Dot {
                    dotColor: Theme.agentColor(bar.modelData.agent)
                }
                Text {
                    Layout.leftMargin: 6
                    text: bar.modelData.agentName
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    color: Theme.text
                }
                Item {
                    Layout.fillWidth: true
                    Layout.minimumWidth: 12
                }
                Text {
                    visible: text !== ""
                    text: bar.modelData.tokens
                    textFormat: Text.PlainText
                    font: Styles.num12Medium
                    color: Theme.text
                }
            }
        }
    }
}
