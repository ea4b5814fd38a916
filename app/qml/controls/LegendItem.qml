import QtQuick
import QtQuick.Layouts
import Lumivore

// A legend entry: the marker the caller places inside, then the label.
RowLayout {
    id: entry
    required property string label
    default property alias marker: markerSlot.data

    spacing: 6

    Row {
        id: markerSlot
    }
    Text {
        objectName: "legend-label"
        text: entry.label
        textFormat: Text.PlainText
        wrapMode: Text.NoWrap
        font.pixelSize: 12
        lineHeight: 17
        lineHeightMode: Text.FixedHeight
        color: Theme.text_secondary
    }
}
