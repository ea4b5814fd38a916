import QtQuick
import QtQuick.Layouts
import Lumivore

// One of the eight embedded illustrations, square; kinds above 6 show the
// eighth.
Image {
    id: art
    property int kind: 0
    property int size: 72

    width: size
    height: size
    Layout.preferredWidth: size
    Layout.preferredHeight: size
    // Qt 6.4's type descriptions lack QSize, so qmllint cannot type this property.
    sourceSize: Qt.size(size, size) // qmllint disable type
    source: Assets.illustrationSource(kind)
    fillMode: Image.PreserveAspectFit
}
