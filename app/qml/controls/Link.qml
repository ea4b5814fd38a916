import QtQuick
import Lumivore

// Link text: `link` coloured, underlined only while hovered, the hand
// cursor. What a click does is the caller's (`onClicked`).
Text {
    id: link
    readonly property bool hovered: pointer.hovered
    readonly property int cursorShape: pointer.cursorShape
    signal clicked()

    textFormat: Text.PlainText
    color: look.shownText
    font.underline: look.underline

    StateStyle {
        id: look
        hover: StateStyle.Underline
        hovered: pointer.hovered
        textColor: Theme.link
    }
    Pointer {
        id: pointer
        onClicked: link.clicked()
    }
}
