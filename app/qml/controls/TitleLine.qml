import QtQuick
import QtQuick.Layouts
import Lumivore

// A title on one line after a colour dot: line feeds read as spaces, a long
// title ends in "…", and the whole title is the tooltip.
RowLayout {
    id: line
    required property string title
    property color dotColor: "transparent"
    readonly property string shown: CardRules.oneLine(title)

    spacing: 8

    Dot {
        dotColor: line.dotColor
    }
    TruncatedText {
        objectName: "title-text"
        Layout.fillWidth: true
        Layout.preferredWidth: fitWidth
        Layout.minimumWidth: 0
        text: line.shown
        font.pixelSize: 14
        lineHeight: 21
        lineHeightMode: Text.FixedHeight
        color: Theme.text
        tipAlways: true
    }
}
