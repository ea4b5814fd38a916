import QtQuick
import QtQuick.Layouts
import Lumivore

// A centred empty state: a 72 px illustration, the title and a description
// wrapping within 320 px, and an optional action below.
Item {
    id: empty
    property int kind: 0
    required property string title
    property string description: ""
    // Built by the caller (a button, say); none when null.
    property Component action: null

    implicitWidth: column.implicitWidth + 48
    implicitHeight: column.implicitHeight + 48

    ColumnLayout {
        id: column
        anchors.centerIn: parent
        width: Math.max(0, empty.width - 48)
        spacing: 6

        Illustration {
            objectName: "empty-art"
            // Qt 6.4's type descriptions lack Layout.alignment's type and the Qt enums.
            Layout.alignment: Qt.AlignHCenter // qmllint disable type
            Layout.bottomMargin: 6
            kind: empty.kind
            size: 72
        }
        Text {
            objectName: "empty-title"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: empty.title
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 14
            font.weight: 600
            lineHeight: 20
            lineHeightMode: Text.FixedHeight
            color: Theme.text
        }
        Text {
            objectName: "empty-description"
            // Qt 6.4's type descriptions lack Layout.alignment's type and the Qt enums.
            Layout.alignment: Qt.AlignHCenter // qmllint disable type
            Layout.fillWidth: true
            Layout.maximumWidth: 320
            horizontalAlignment: Text.AlignHCenter
            text: empty.description
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 12
            lineHeight: 17
            lineHeightMode: Text.FixedHeight
            color: Theme.text_muted
        }
        Loader {
            objectName: "empty-action"
            active: empty.action !== null
            visible: active
            // Qt 6.4's type descriptions lack Layout.alignment's type and the Qt enums.
            Layout.alignment: Qt.AlignHCenter // qmllint disable type
            Layout.topMargin: 8
            sourceComponent: empty.action
        }
    }
}
