import QtQuick
import Lumivore

// A frame of the sprite sheet tinted in one colour.
Image {
    property color color: "black"
    property int index: 0
    property int size: 16

    width: size
    height: size
    // Qt 6.4's type descriptions lack QSize, so qmllint cannot type this property.
    sourceSize: Qt.size(size, size) // qmllint disable type
    source: Assets.spriteSource(color, index)
}
