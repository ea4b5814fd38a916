import QtQuick
import Lumivore

// An icon of the embedded set by name, 16 px unless sized, in one colour.
Image {
    id: icon
    required property string name
    property color color: "black"
    property int size: 16

    width: size
    height: size
    sourceSize: Qt.size(size, size)
    source: Assets.iconSource(name, color)
    fillMode: Image.PreserveAspectFit
}
