import QtQuick
import QtQuick.Layouts
import Lumivore

// A label cell (64 px unless told), then the control, which takes the rest.
RowLayout {
    id: row
    property string label: ""
    property int labelWidth: 64
    default property alias control: cell.data

    spacing: 10
    Text {
        textFormat: Text.PlainText
        Layout.preferredWidth: row.labelWidth
        Layout.minimumWidth: row.labelWidth
        text: row.label
        font.pixelSize: 12
        color: Theme.text_secondary
        elide: Text.ElideRight
    }
    Item {
        id: cell
        Layout.fillWidth: true
        Layout.minimumWidth: 0
        implicitHeight: children.length > 0 ? children[0].implicitHeight : 0
    }
}
