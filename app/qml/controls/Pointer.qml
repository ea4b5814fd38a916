import QtQuick

// The pointer state of the item it fills: hover with the pointing-hand
// cursor, press and click with the primary button. An inert one keeps the
// default cursor and reports no hover, press or click. The press is taken
// whole, so an item below does not see the same click.
Item {
    id: pointer
    property bool interactive: true
    readonly property bool hovered: hover.hovered
    readonly property bool pressed: tap.pressed
    // Qt 6.4's qmllint does not know the cursor shapes.
    readonly property int cursorShape: interactive ? Qt.PointingHandCursor : Qt.ArrowCursor // qmllint disable property type
    signal clicked()

    anchors.fill: parent

    // The handlers act for the item filled: on this item they would sit
    // over its texts and keep the hover from them (their tooltips).
    HoverHandler {
        id: hover
        parent: pointer.parent
        enabled: pointer.interactive
        // Qt 6.4's qmllint does not know HoverHandler.cursorShape.
        cursorShape: pointer.cursorShape // qmllint disable property type
    }
    TapHandler {
        id: tap
        parent: pointer.parent
        enabled: pointer.interactive
        gesturePolicy: TapHandler.ReleaseWithinBounds
        onTapped: pointer.clicked()
    }
}
