import QtQuick
import QtQuick.Layouts
import Lumivore

// The headline: the token total with its unit, the per-day figure with the
// comparison, and the cost line.
ColumnLayout {
    id: headline
    required property OverviewView model
    readonly property var figures: model.headline

    spacing: 2

    Text {
        text: "累计 token"
        textFormat: Text.PlainText
        font.pixelSize: 12
        lineHeight: 17
        lineHeightMode: Text.FixedHeight
        color: Theme.text_muted
    }
    Flow {
        Layout.fillWidth: true
        spacing: 12

        Row {
            id: figure
            spacing: 4
            Text {
                id: number
                text: headline.figures.number
                textFormat: Text.PlainText
                wrapMode: Text.NoWrap
                font: Styles.num32Semibold
                lineHeight: Styles.num32SemiboldLineHeight
                lineHeightMode: Text.FixedHeight
                color: Theme.text
            }
            Text {
                visible: text !== ""
                anchors.baseline: number.baseline
                text: headline.figures.unit
                textFormat: Text.PlainText
                font.pixelSize: 20
                font.weight: 600
                color: Theme.text_muted
            }
        }
        // Stands on the figure's bottom, 3 px up.
        Item {
            width: perDay.implicitWidth
            height: figure.height
            Row {
                id: perDay
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 3
                spacing: 4
                Text {
                    text: headline.figures.perDay
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    lineHeight: 17
                    lineHeightMode: Text.FixedHeight
                    color: Theme.text_muted
                }
                Text {
                    text: headline.figures.compareLabel
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    lineHeight: 17
                    lineHeightMode: Text.FixedHeight
                    color: Theme.text_muted
                }
                Text {
                    visible: text !== ""
                    text: headline.figures.recentText
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    font.weight: 500
                    lineHeight: 17
                    lineHeightMode: Text.FixedHeight
                    color: Theme.text
                }
                ChangeText {
                    current: headline.figures.recent
                    previous: headline.figures.before
                }
            }
        }
    }
    Text {
        Layout.fillWidth: true
        Layout.topMargin: 2
        text: headline.figures.costLine
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: 12
        lineHeight: 17
        lineHeightMode: Text.FixedHeight
        color: Theme.text_muted
    }
}
