import QtQuick
import QtQuick.Layouts
import Lumivore

// A figure of the lists in the number font: large (14 px, weight 500,
// `text`) or small (12 px, `text_muted`).
Text {
    textFormat: Text.PlainText
    property bool large: false
    font.pixelSize: large ? 14 : 12
    font.weight: large ? Font.Medium : Font.Normal
    font.family: Styles.num12.family
    color: large ? Theme.text : Theme.text_muted
}
