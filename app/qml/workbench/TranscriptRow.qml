import QtQuick
import Lumivore

// The frame of every transcript row: 8 above and below, 24 at the sides,
// the content at most 880 wide and centred; `hit_bg` when the position
// being revealed lies in the row.
Rectangle {
    id: frame
    required property bool highlighted
    default property alias content: inner.data

    implicitHeight: inner.height + 16
    color: highlighted ? Theme.hit_bg : "transparent"

    Item {
        id: inner
        x: (frame.width - width) / 2
        y: 8
        width: Math.min(880, frame.width - 48)
        // Qt 6.4's type descriptions lack QRectF, so qmllint cannot type childrenRect.
        height: childrenRect.height // qmllint disable type
    }
}
