import QtQuick
import QtQuick.Layouts
import Lumivore

// One agent's line of a cost breakdown: its dot, name, share and cost.
RowLayout {
    id: line
    required property int agent
    required property string name
    // The share of the total, already formatted by the caller.
    required property string shareText
    required property real cost

    spacing: 6

    Dot {
        dotColor: Theme.agentColor(line.agent)
    }
    Text {
        objectName: "share-cost-text"
        text: CardRules.shareCostText(line.name, line.shareText, line.cost)
        textFormat: Text.PlainText
        wrapMode: Text.NoWrap
        font.pixelSize: 12
        lineHeight: 17
        lineHeightMode: Text.FixedHeight
        color: Theme.text_secondary
    }
}
