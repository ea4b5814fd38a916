import QtQuick
import Lumivore

// A frame of the sprite sheet tinted in one colour.
Image {
    property color color: "black"
    property int index: 0
    property int size: 16

    width: size
    height: size
    sourceSize: Qt.size(size, size)
    source: Assets.spriteSource(color, index)
}
