import QtQuick
import Lumivore

// A tag on bg_subtle, at most `maximumWidth` wide (the parent's by
// default), its text cut with "…". Clickable, it is the chip button: the
// hand cursor and bg_hover with `text` under the pointer.
Rectangle {
    id: chip
    property string text: ""
    property bool clickable: false
    property real maximumWidth: parent ? parent.width : 100000
    readonly property bool truncated: label.truncated
    readonly property color textColor: look.shownText
    readonly property int cursorShape: pointer.cursorShape
    signal clicked()

    implicitWidth: Math.min(label.implicitWidth + 16, maximumWidth)
    implicitHeight: 22
    radius: 6
    color: look.shownBackground

    StateStyle {
        id: look
        hover: chip.clickable ? StateStyle.BgText : StateStyle.None
        hovered: pointer.hovered
        background: Theme.bg_subtle
        textColor: Theme.text_secondary
    }
    TruncatedText {
        id: label
        x: 8
        width: Math.max(0, chip.width - 16)
        anchors.verticalCenter: parent.verticalCenter
        text: chip.text
        font.pixelSize: 12
        lineHeight: 17
        lineHeightMode: Text.FixedHeight
        verticalAlignment: Text.AlignVCenter
        color: look.shownText
    }
    Pointer {
        id: pointer
        interactive: chip.clickable
        onClicked: chip.clicked()
    }
}
