import QtQuick
import Lumivore

// A tooltip of plain text; the attached one would render rich text. Long
// text wraps within 360 px.
ThemedToolTip {
    id: tip
    contentWidth: Math.min(tip.contentItem.implicitWidth, 360)
    contentItem: Text {
        text: tip.text
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: tip.font
        color: Theme.text
    }
}
