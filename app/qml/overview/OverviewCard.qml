import QtQuick
import QtQuick.Layouts
import Lumivore

// The frame of the weekly and heat-map cards: 8 px corners, a 1 px border,
// the raised background; the children stack inside the padding.
Rectangle {
    id: card
    default property alias content: stack.data
    property int bottomPadding: 12
    property int gap: 10

    implicitHeight: stack.implicitHeight + 12 + bottomPadding
    radius: 8
    color: Theme.bg_raised
    border.width: 1
    border.color: Theme.border

    ColumnLayout {
        id: stack
        x: 16
        y: 12
        width: card.width - 32
        spacing: card.gap
    }
}
