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
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: 2
            name: "info"
            size: 14
            color: Theme.info
        }
        Text {
            objectName: "callout-text"
            Layout.alignment: Qt.AlignTop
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
            Layout.alignment: Qt.AlignTop
            visible: children.length > 0
            implicitWidth: childrenRect.width
            implicitHeight: childrenRect.height
        }
    }
}
