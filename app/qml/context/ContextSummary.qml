pragma ComponentBehavior: Bound
import QtQuick
import Lumivore

// The line over the curve: calls, peak, compactions and the estimate's
// warning, each a group that keeps on one line; figures in the text colour.
Flow {
    id: summary
    required property ContextViewModel context

    objectName: "context-summary"
    // 16 px between groups, 4 px between wrapped lines.
    spacing: 4

    Repeater {
        model: summary.context.summary
        delegate: Row {
            id: group
            required property var modelData
            required property int index
            objectName: "summary-" + group.index
            spacing: 4
            rightPadding: 12

            Repeater {
                model: group.modelData
                delegate: Text {
                    id: piece
                    required property var modelData
                    text: piece.modelData.text
                    textFormat: Text.PlainText
                    wrapMode: Text.NoWrap
                    font.family: Styles.num12.family
                    font.pixelSize: 12
                    font.weight: piece.modelData.figure ? Font.Medium : Font.Normal
                    lineHeight: 17
                    lineHeightMode: Text.FixedHeight
                    color: piece.modelData.figure ? Theme.text : Theme.text_muted
                }
            }
        }
    }
}
