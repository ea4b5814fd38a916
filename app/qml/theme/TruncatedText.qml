import QtQuick
import Lumivore

// One line of plain text that ends in "…" when it does not fit; while it is
// cut, the pointer on it shows the whole text as a tooltip.
Text {
    id: line
    // The width that shows the whole text. Layouts round sizes to whole
    // pixels, so a text given exactly its fractional implicit width can be
    // cut by a fraction and lose its last letters.
    readonly property real fitWidth: Math.ceil(implicitWidth)
    // What the tooltip says; empty for none.
    property string fullText: text
    // The tooltip shows even when the text fits.
    property bool tipAlways: false
    readonly property bool tipShown: (truncated || tipAlways) && fullText !== "" && hover.hovered

    textFormat: Text.PlainText
    wrapMode: Text.NoWrap
    maximumLineCount: 1
    elide: Text.ElideRight
    clip: true

    HoverHandler {
        id: hover
    }
    // Made only while shown: a list has many of these texts.
    Loader {
        active: line.tipShown
        // Over the text, so the tooltip centres on it.
        sourceComponent: Item {
            width: line.width // qmllint disable unqualified
            height: line.height // qmllint disable unqualified
            PlainToolTip {
                objectName: "truncation-tip"
                visible: true
                text: line.fullText // qmllint disable unqualified
            }
        }
    }
}
