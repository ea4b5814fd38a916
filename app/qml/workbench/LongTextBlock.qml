import QtQuick
import Lumivore

// A tool input or result in the fixed-width face: its full text once
// looked up (at most 60,000 characters, a caption and "复制全文"), else the
// stored text with "显示完整内容" when it was cut, or the lookup's miss.
Column {
    id: block
    // {text, error, caption, copy, load, missing, seq} from the row.
    property var view: ({})
    property font monoFont
    signal loadFull(real seq)
    signal copyFull(real seq)

    spacing: 6

    Rectangle {
        width: block.width
        height: mono.implicitHeight + 16
        radius: 6
        color: Theme.bg_subtle
        Text {
            id: mono
            x: 10
            y: 8
            width: parent.width - 20
            text: block.view.text
            textFormat: Text.PlainText
            wrapMode: Text.WrapAnywhere
            font.family: block.monoFont.family
            font.pixelSize: 12
            lineHeight: 18
            lineHeightMode: Text.FixedHeight
            color: block.view.error ? Theme.danger : Theme.text_secondary
        }
    }
    Row {
        visible: block.view.copy === true
        spacing: 4
        Text {
            textFormat: Text.PlainText
            text: block.view.caption
            font.pixelSize: 12
            color: Theme.text_muted
        }
        Link {
            objectName: "copy-full-" + block.view.seq
            text: "复制全文"
            font.pixelSize: 12
            onClicked: block.copyFull(block.view.seq)
        }
    }
    Link {
        objectName: "load-full-" + block.view.seq
        visible: block.view.load === true
        text: "显示完整内容"
        font.pixelSize: 12
        onClicked: block.loadFull(block.view.seq)
    }
    Text {
        textFormat: Text.PlainText
        visible: block.view.missing === true
        text: "原始日志和存档里都找不到这段内容的全文"
        font.pixelSize: 12
        color: Theme.text_muted
    }
}
