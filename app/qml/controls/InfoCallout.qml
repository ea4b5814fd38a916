import QtQuick
import QtQuick.Layouts
import Lumivore

// An explanation in a tinted box: the info icon, the wrapping message and,
// when given, a trailing item at the right end, aligned to the top.
Rectangle {
    id: callout
    property string text: ""
    // The optional trailing item (a button, say).
    default property alias trailing: trailingSlot.data

    implicitWidth: row.implicitWidth + 24
    implicitHeight: row.implicitHeight + 20
    radius: 8
    color: Theme.info_bg

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        anchors.topMargin: 10
        anchors.bottomMargin: 10
        spacing: 8
        Icon {
            // Qt 6.4's qmllint types neither Layout.alignment nor the Qt.Align values.
            Layout.alignment: Qt.AlignTop // qmllint disable property type
            Layout.topMargin: 2
            name: "info"
            size: 14
            color: Theme.info
        }
        Text {
            objectName: "callout-text"
            // Qt 6.4's qmllint types neither Layout.alignment nor the Qt.Align values.
            Layout.alignment: Qt.AlignTop // qmllint disable property type
            Layout.fillWidth: true
            Layout.preferredWidth: 0
            Layout.minimumWidth: 0
            text: callout.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 12
            lineHeight: 18
            lineHeightMode: Text.FixedHeight
            color: Theme.text_secondary
        }
        Item {
            id: trailingSlot
            objectName: "callout-trailing"
            // Qt 6.4's qmllint types neither Layout.alignment nor the Qt.Align values.
            Layout.alignment: Qt.AlignTop // qmllint disable property type
            visible: children.length > 0
            // Qt 6.4's type descriptions lack QRectF, so qmllint cannot type childrenRect.
            implicitWidth: childrenRect.width // qmllint disable type
            // Qt 6.4's type descriptions lack QRectF, so qmllint cannot type childrenRect.
            implicitHeight: childrenRect.height // qmllint disable type
        }
    }
}
