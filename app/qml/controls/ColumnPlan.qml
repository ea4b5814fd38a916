import QtQml

// One table column: kind 1 keeps `width` px, every other kind shares the
// free width equally with the other flexible columns.
QtObject {
    property int kind: 0
    property real width: 0
    property bool rightAlign: false
}
