import QtQuick
import QtQuick.Layouts
import Lumivore

// The clickable head of a tool group or a folded turn: chevron, terminal
// icon, the summary, the preview and the failures.
Item {
    id: row
    property bool expanded: false
    property string summary: ""
    property string preview: ""
    property int failures: 0
    property string failuresText: ""
    signal clicked()

    implicitHeight: 30

    RoundedBox {
        anchors.fill: parent
        color: pointer.hovered ? Theme.bg_hover : "transparent"
        borderColor: Theme.border
        topLeftRadius: 5
        topRightRadius: 5
        bottomLeftRadius: row.expanded ? 0 : 5
        bottomRightRadius: row.expanded ? 0 : 5
        borderBottom: row.expanded ? 1 : 0
    }
    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        spacing: 8
        Icon {
            name: row.expanded ? "chevron-down" : "chevron-right"
            size: 14
            color: Theme.text_muted
        }
        Icon {
            name: "square-terminal"
            size: 14
            color: Theme.text_muted
        }
        TruncatedText {
            objectName: "fold-summary"
            Layout.minimumWidth: 0
            Layout.preferredWidth: fitWidth
            text: row.summary
            font.pixelSize: 12
            color: Theme.text_muted
            tipAlways: true
        }
        TruncatedText {
            visible: row.preview !== ""
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            text: row.preview
            font.pixelSize: 12
            color: Theme.text_muted
        }
        Item {
            visible: row.preview === ""
            Layout.fillWidth: true
        }
        IconLabel {
            visible: row.failures > 0
            icon: "circle-x"
            color: Theme.danger
            text: row.failuresText
            font.pixelSize: 12
        }
    }
    Pointer {
        id: pointer
        onClicked: row.clicked()
    }
}
