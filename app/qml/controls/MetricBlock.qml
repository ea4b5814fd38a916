import QtQuick
import QtQuick.Layouts
import Lumivore

// A large figure with its label, its change against a previous value (a
// red or green pill when significant, else muted text) and a short note.
ColumnLayout {
    id: block
    required property string label
    // A formatted number ("12.3 万"); its unit is split off and shown smaller.
    required property string value
    property bool hasComparison: false
    property real current: 0
    property real previous: 0
    property string sub: ""
    // Placed under the block when given.
    property Component extra: null

    readonly property int tone: hasComparison ? CardRules.changeTone(current, previous) : CardRules.Muted
    readonly property string unit: CardRules.unitPart(value)

    spacing: 2

    Text {
        objectName: "metric-label"
        text: block.label
        textFormat: Text.PlainText
        font.pixelSize: 12
        lineHeight: 17
        lineHeightMode: Text.FixedHeight
        color: Theme.text_muted
    }
    // Every child is as tall as the figure and puts its content at the
    // bottom, so the wrapping row reads as aligned to its bottom edge.
    Flow {
        id: figure
        objectName: "metric-figure"
        Layout.fillWidth: true
        spacing: 12

        Item {
            implicitWidth: number.implicitWidth + (unitText.visible ? 4 + unitText.implicitWidth : 0)
            implicitHeight: number.height
            width: implicitWidth
            height: implicitHeight
            Text {
                id: number
                objectName: "metric-number"
                text: CardRules.numberPart(block.value)
                textFormat: Text.PlainText
                wrapMode: Text.NoWrap
                font: Styles.num32Semibold
                lineHeight: Styles.num32SemiboldLineHeight
                lineHeightMode: Text.FixedHeight
                color: Theme.text
            }
            Text {
                id: unitText
                objectName: "metric-unit"
                visible: block.unit !== ""
                anchors.left: number.right
                anchors.leftMargin: 4
                anchors.baseline: number.baseline
                text: block.unit
                textFormat: Text.PlainText
                font.pixelSize: 20
                font.weight: 600
                color: Theme.text_muted
            }
        }
        Item {
            visible: block.hasComparison
            width: change.width
            height: number.height
            Rectangle {
                id: change
                objectName: "metric-change"
                readonly property bool pill: block.tone !== CardRules.Muted
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 1
                width: pill ? changeText.implicitWidth + 16 : changeText.implicitWidth
                height: pill ? 22 : changeText.implicitHeight
                radius: 6
                color: !pill ? "transparent" : block.tone === CardRules.Up ? Theme.up_bg : Theme.down_bg
                Text {
                    id: changeText
                    objectName: "metric-change-text"
                    anchors.centerIn: parent
                    text: block.hasComparison ? CardRules.metricChangeText(block.current, block.previous) : ""
                    textFormat: Text.PlainText
                    font.family: Styles.num14Medium.family
                    font.pixelSize: 13
                    font.weight: 500
                    color: block.tone === CardRules.Up ? Theme.up
                         : block.tone === CardRules.Down ? Theme.down : Theme.text_muted
                }
            }
        }
        Item {
            visible: block.sub !== ""
            width: subText.implicitWidth
            height: number.height
            Text {
                id: subText
                objectName: "metric-sub"
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 3
                text: block.sub
                textFormat: Text.PlainText
                wrapMode: Text.NoWrap
                font.pixelSize: 12
                lineHeight: 17
                lineHeightMode: Text.FixedHeight
                color: Theme.text_muted
            }
        }
    }
    Loader {
        objectName: "metric-extra"
        active: block.extra !== null
        visible: active
        sourceComponent: block.extra
    }
}
