import QtQuick

// One line of plain text that ends in "…" when it does not fit.
Text {
    textFormat: Text.PlainText
    wrapMode: Text.NoWrap
    maximumLineCount: 1
    elide: Text.ElideRight
    clip: true
}
