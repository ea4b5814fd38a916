import QtQuick
import Lumivore

// The pointer state of the item it fills: hover with the pointing-hand
// cursor, press and click with the primary button. An inert one keeps the
// default cursor and reports no hover, press or click. The press is taken
// whole, so an item below does not see the same click.
Item {
    id: pointer
    property bool interactive: true
    readonly property bool hovered: hover.hovered
    readonly property bool pressed: tap.pressed
    readonly property int cursorShape: interactive ? Qt.PointingHandCursor : Qt.ArrowCursor
    signal clicked()

    anchors.fill: parent

    HoverHandler {
        id: hover
        enabled: pointer.interactive
        cursorShape: pointer.cursorShape
    }
    TapHandler {
        id: tap
        enabled: pointer.interactive
        gesturePolicy: TapHandler.ReleaseWithinBounds
        onTapped: pointer.clicked()
    }
}
