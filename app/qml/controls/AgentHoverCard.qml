import QtQuick
import QtQuick.Layouts
import Lumivore

// The body of the hover card on one agent's share of an activity: title,
// subtitle, then the agent's dot and name with its token figure when one
// is known. The caller opens the tooltip frame around it and formats the
// texts.
Column {
    id: card
    property string title: ""
    property string subtitle: ""
    property int agent: 0
    property string agentName: ""
    // Formatted; empty when the count is unknown.
    property string tokens: ""

    width: Math.max(150, Math.min(300, Math.max(titleText.implicitWidth, subtitleText.implicitWidth,
                                                 agentRow.implicitWidth)))

    Text {
        id: titleText
        width: card.width
        bottomPadding: 4
        text: card.title
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font.pixelSize: 12
        font.weight: 500
        lineHeight: 17
        lineHeightMode: Text.FixedHeight
        color: Theme.text
    }
    Text {
        id: subtitleText
        width: card.width
        height: 20
        verticalAlignment: Text.AlignVCenter
        text: card.subtitle
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font.pixelSize: 12
        color: Theme.text_muted
    }
    RowLayout {
        id: agentRow
        width: card.width
        height: 20
        spacing: 6
        Rectangle {
            implicitWidth: 8
            implicitHeight: 8
            radius: 4
            color: Theme.agentColor(card.agent)
        }
        Text {
            text: card.agentName
            textFormat: Text.PlainText
            font.pixelSize: 12
            color: Theme.text
        }
        Item {
            Layout.fillWidth: true
            Layout.minimumWidth: 12
        }
        Text {
            textFormat: Text.PlainText
            visible: card.tokens !== ""
            text: card.tokens
            font: Styles.num12
            color: Theme.text
        }
    }
}
