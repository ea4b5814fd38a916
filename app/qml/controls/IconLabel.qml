import QtQuick
import Lumivore

// An icon beside wrapping text in one colour; the icon stays beside the
// first line.
Item {
    id: root
    property string icon: ""
    property color color: Theme.text
    property string text: ""
    property alias font: label.font

    implicitWidth: 20 + label.implicitWidth
    implicitHeight: Math.max(15.5, label.height)

    Icon {
        objectName: "icon-label-icon"
        y: 1.5
        name: root.icon
        size: 14
        color: root.color
    }
    Text {
        id: label
        objectName: "icon-label-text"
        x: 20
        width: Math.max(0, root.width - 20)
        text: root.text
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: root.color
    }
}
