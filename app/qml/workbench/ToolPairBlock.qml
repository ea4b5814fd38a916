import QtQuick
import QtQuick.Layouts
import Lumivore

// One call and its result in an opened tool group: a rule above all but
// the first, the name and summary, then the input and the result as long
// texts where they add something.
Item {
    id: block
    // {hasCall, name, summary, body?, result?} from the row.
    property var pair: ({})
    property int position: 0
    property font monoFont
    signal loadFull(real seq)
    signal copyFull(real seq)

    implicitHeight: column.implicitHeight + 16

    Rectangle {
        visible: block.position > 0
        width: parent.width
        height: 1
        color: Theme.divider
    }
    ColumnLayout {
        id: column
        x: 12
        y: 8
        width: parent.width - 24
        spacing: 6
        RowLayout {
            visible: block.pair.hasCall === true
            Layout.fillWidth: true
            spacing: 8
            TruncatedText {
                Layout.minimumWidth: 0
                Layout.maximumWidth: fitWidth
                text: block.pair.name === undefined ? "" : block.pair.name
                font.family: block.monoFont.family
                font.pixelSize: 12
                font.weight: 600
                color: Theme.text
            }
            TruncatedText {
                Layout.fillWidth: true
                Layout.minimumWidth: 0
                Layout.preferredWidth: 0
                text: block.pair.summary === undefined ? "" : block.pair.summary
                font.pixelSize: 12
                color: Theme.text_muted
            }
        }
        LongTextBlock {
            visible: block.pair.body !== undefined
            Layout.fillWidth: true
            view: block.pair.body === undefined ? ({}) : block.pair.body
            monoFont: block.monoFont
            onLoadFull: seq => block.loadFull(seq)
            onCopyFull: seq => block.copyFull(seq)
        }
        LongTextBlock {
            visible: block.pair.result !== undefined
            Layout.fillWidth: true
            view: block.pair.result === undefined ? ({}) : block.pair.result
            monoFont: block.monoFont
            onLoadFull: seq => block.loadFull(seq)
            onCopyFull: seq => block.copyFull(seq)
        }
    }
}
