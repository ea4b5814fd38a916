pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Lumivore

// A row of a day card: model and effort, the new tokens as a split bar,
// the cache-read share, the tokens and the cost.
Item {
    id: row
    required property var modelData

    implicitHeight: 28

    Rectangle {
        width: parent.width
        height: 1
        color: Theme.divider
    }
    RowLayout {
        anchors.fill: parent
        spacing: 12
        ModelCell {
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            row: row.modelData
            nameColor: Theme.text
        }
        Item {
            Layout.preferredWidth: 110
            implicitHeight: 8
            ShareBar {
                anchors.verticalCenter: parent.verticalCenter
                width: row.modelData.barWidth
                height: 8
                radius: 2
                gap: 1
                weights: row.modelData.segments.map(s => s.weight)
                colors: row.modelData.segments.map(s => Theme.tokenPartColor(s.part))
            }
        }
        Text {
            Layout.preferredWidth: 70
            horizontalAlignment: Text.AlignRight
            text: row.modelData.cacheRead
            textFormat: Text.PlainText
            font: Styles.num12
            color: Theme.text_muted
        }
        Text {
            objectName: "bill-row-tokens"
            Layout.preferredWidth: 72
            horizontalAlignment: Text.AlignRight
            text: row.modelData.tokens
            textFormat: Text.PlainText
            font: Styles.num12Medium
            color: Theme.text
        }
        Text {
            Layout.preferredWidth: 60
            horizontalAlignment: Text.AlignRight
            text: row.modelData.cost
            textFormat: Text.PlainText
            font: Styles.num12
            color: Theme.text_muted
        }
    }
}
