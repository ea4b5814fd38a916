import QtQuick
import QtQuick.Layouts
import Lumivore

// A label with an optional description on the left and one control on the
// right, under a divider line.
Item {
    id: row
    property string label: ""
    property string description: ""
    property color labelColor: Theme.text
    property font labelFont: Qt.font({ pixelSize: 14 })
    // A warning line in place of the description, when given.
    property string warning: ""
    default property alias control: controlSlot.data
    // What shows under the label in place of the description, when given
    // and visible.
    property alias below: belowSlot.data

    Layout.fillWidth: true
    implicitHeight: Math.max(texts.implicitHeight, controlSlot.implicitHeight) + 24

    Rectangle {
        width: parent.width
        height: 1
        color: Theme.divider
    }

    RowLayout {
        x: 16
        width: parent.width - 32
        anchors.verticalCenter: parent.verticalCenter
        spacing: 16

        ColumnLayout {
            id: texts
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            spacing: 2

            Text {
                objectName: "row-label"
                Layout.fillWidth: true
                text: row.label
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: row.labelFont
                lineHeight: 21
                lineHeightMode: Text.FixedHeight
                color: row.labelColor
            }
            Text {
                objectName: "row-description"
                Layout.fillWidth: true
                visible: row.warning === "" && row.description !== "" && !belowSlot.visible
                text: row.description
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 12
                lineHeight: 17
                lineHeightMode: Text.FixedHeight
                color: Theme.text_muted
            }
            IconLabel {
                objectName: "row-warning"
                Layout.fillWidth: true
                visible: row.warning !== ""
                icon: "triangle-alert"
                color: Theme.warning
                text: row.warning
                font.pixelSize: 12
            }
            Item {
                id: belowSlot
                Layout.fillWidth: true
                visible: children.length > 0 && children[0].visible
                implicitHeight: visible ? children[0].implicitHeight : 0
            }
        }

        Item {
            id: controlSlot
            implicitWidth: childrenRect.width // qmllint disable type
            implicitHeight: childrenRect.height // qmllint disable type
        }
    }
}
