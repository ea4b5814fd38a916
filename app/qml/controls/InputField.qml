import QtQuick
import QtQuick.Templates as T
import Lumivore

// The single-line text field: the input frame's look and a placeholder
// drawn as plain text.
T.TextField {
    id: field
    property string placeholder: ""

    implicitWidth: 240
    implicitHeight: 30
    leftPadding: 10
    rightPadding: 10
    topPadding: 0
    bottomPadding: 0
    verticalAlignment: TextInput.AlignVCenter
    color: Theme.text
    selectionColor: Theme.accent_bg
    selectedTextColor: Theme.text
    selectByMouse: true
    hoverEnabled: true

    background: InputFrame {
        focused: field.activeFocus
    }

    Text {
        objectName: field.objectName + "-placeholder"
        x: field.leftPadding
        width: field.width - field.leftPadding - field.rightPadding
        height: field.height
        verticalAlignment: Text.AlignVCenter
        visible: field.length === 0 && field.preeditText === ""
        text: field.placeholder
        textFormat: Text.PlainText
        font: field.font
        color: Theme.text_muted
        elide: Text.ElideRight
    }
}
