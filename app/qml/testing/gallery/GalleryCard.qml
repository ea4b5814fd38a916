import QtQuick
import QtQuick.Layouts
import Lumivore

// One card of the gallery: a raised box with its header and a column of
// examples.
Rectangle {
    id: card
    required property string title
    property string hint: ""
    default property alias content: body.data
    Layout.fillWidth: true
    Layout.preferredWidth: 0
    // Qt 6.4's type descriptions lack Layout.alignment's type and the Qt enums.
    Layout.alignment: Qt.AlignTop // qmllint disable type
    implicitHeight: body.implicitHeight + 56
    radius: 10
    color: Theme.bg_raised
    border.width: 1
    border.color: Theme.border
    CardHeader {
        id: head
        x: 16
        y: 14
        width: card.width - 32
        title: card.title
        hint: card.hint
    }
    ColumnLayout {
        id: body
        x: 16
        y: 44
        width: card.width - 32
        spacing: 10
    }
}
