import QtQuick
import QtQuick.Controls.Basic

// A tooltip of plain text; the attached one would render rich text.
ToolTip {
    id: tip
    contentItem: Text {
        text: tip.text
        textFormat: Text.PlainText
        font: tip.font
        color: tip.palette.toolTipText
    }
}
