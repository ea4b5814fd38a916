import QtQuick
import Lumivore

// A tone pill, 18 px high; a border, where the tone has one, lies inside
// that height. It handles no clicks. Callers that restyle it set the size,
// padding and text metrics below.
Rectangle {
    id: pill
    property int tone: 0
    property string text: ""
    readonly property color textColor: look.textColor
    readonly property color toneBackground: look.background
    property int padding: 6
    property int fontSize: 11
    property int fontWeight: Font.Medium
    property int textLineHeight: 14

    implicitWidth: label.implicitWidth + 2 * padding
    implicitHeight: 18
    radius: 4
    color: look.background
    border.width: look.borderWidth
    border.color: look.borderColor

    PillLook {
        id: look
        tone: pill.tone
    }
    Text {
        id: label
        anchors.centerIn: parent
        text: pill.text
        textFormat: Text.PlainText
        wrapMode: Text.NoWrap
        font.pixelSize: pill.fontSize
        font.weight: pill.fontWeight
        lineHeight: pill.textLineHeight
        lineHeightMode: Text.FixedHeight
        verticalAlignment: Text.AlignVCenter
        color: look.textColor
    }
}
