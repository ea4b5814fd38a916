import QtQuick
import Lumivore

// A tone pill, 18 px high; a border, where the tone has one, lies inside
// that height. It handles no clicks.
Rectangle {
    id: pill
    property int tone: 0
    property string text: ""
    readonly property color textColor: look.textColor

    implicitWidth: label.implicitWidth + 12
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
        font.pixelSize: 11
        font.weight: Font.Medium
        lineHeight: 14
        lineHeightMode: Text.FixedHeight
        verticalAlignment: Text.AlignVCenter
        color: look.textColor
    }
}
