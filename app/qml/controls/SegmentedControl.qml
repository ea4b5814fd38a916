pragma ComponentBehavior: Bound
import QtQuick
import Lumivore

// One of a few options: segments "{name}-{i}" in the given order, the one
// whose value is `selected` on bg_seg_on with the small shadow and inert,
// the others turning their text to `text` under the pointer. A click asks
// for the option's value; the caller stores it. The root has no id.
Rectangle {
    id: control
    property string name: ""
    // The option records: { value, label, icon (a name, optional) }.
    property var options: []
    property int selected: -1
    property bool compact: false
    signal picked(int value)

    implicitWidth: segments.implicitWidth + 4
    implicitHeight: segments.implicitHeight + 4
    radius: 8
    color: Theme.bg_subtle

    Row {
        id: segments
        x: 2
        y: 2
        spacing: 2
        Repeater {
            model: control.options
            delegate: Item {
                id: segment
                required property var modelData
                required property int index
                readonly property bool isSelected: modelData.value === control.selected
                readonly property int cursorShape: pointer.cursorShape
                readonly property color textColor: look.shownText
                readonly property string iconName: modelData.icon === undefined ? "" : modelData.icon

                objectName: control.name + "-" + index
                implicitWidth: content.implicitWidth + (control.compact ? 16 : 24)
                implicitHeight: control.compact ? 20 : 24
                width: implicitWidth
                height: implicitHeight

                Shadow {
                    target: face
                    token: "shadow_sm"
                    radius: face.radius
                    visible: segment.isSelected
                }
                Rectangle {
                    id: face
                    anchors.fill: parent
                    radius: 6
                    color: segment.isSelected ? Theme.bg_seg_on : "transparent"
                }
                StateStyle {
                    id: look
                    hover: StateStyle.Text
                    hovered: pointer.hovered
                    textColor: segment.isSelected ? Theme.text : Theme.text_muted
                }
                Row {
                    id: content
                    anchors.centerIn: parent
                    spacing: 5
                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        visible: segment.iconName !== ""
                        name: segment.iconName
                        size: 14
                        color: look.shownText
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: segment.modelData.label
                        textFormat: Text.PlainText
                        wrapMode: Text.NoWrap
                        font.pixelSize: control.compact ? 11 : 12
                        font.weight: Font.Medium
                        color: look.shownText
                    }
                }
                Pointer {
                    id: pointer
                    interactive: !segment.isSelected
                    onClicked: control.picked(segment.modelData.value)
                }
            }
        }
    }
}
