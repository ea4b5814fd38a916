import QtQuick

// One line of plain text that ends in "…" when it does not fit.
Text {
    // The width that shows the whole text. Layouts round sizes to whole
    // pixels, so a text given exactly its fractional implicit width can be
    // cut by a fraction and lose its last letters.
    readonly property real fitWidth: Math.ceil(implicitWidth)

    textFormat: Text.PlainText
    wrapMode: Text.NoWrap
    maximumLineCount: 1
    elide: Text.ElideRight
    clip: true
}
