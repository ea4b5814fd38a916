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
    // The description slot's own item replaces the text when given.
    property Component descriptionItem: null
    default property alias control: controlSlot.data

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
                visible: row.descriptionItem === null && row.description !== ""
                text: row.description
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 12
                lineHeight: 17
                lineHeightMode: Text.FixedHeight
                color: Theme.text_muted
            }
            Loader {
                Layout.fillWidth: true
                active: row.descriptionItem !== null
                visible: active
                sourceComponent: row.descriptionItem
            }
        }

        Item {
            id: controlSlot
            implicitWidth: childrenRect.width // qmllint disable type
            implicitHeight: childrenRect.height // qmllint disable type
        }
    }
}
