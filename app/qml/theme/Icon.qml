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
    // Qt 6.4's type descriptions lack QSize, so qmllint cannot type this property.
    sourceSize: Qt.size(size, size) // qmllint disable type
    // No name, no picture (and no request for one).
    source: name === "" ? "" : Assets.iconSource(name, color)
    fillMode: Image.PreserveAspectFit
}
