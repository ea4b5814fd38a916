import QtQuick
import Lumivore

// The band at the top of a column or page, which is also the window's one
// drag area. The view gives its name ("sidebar-band", "list-band", ...),
// size, look and children.
WindowDragArea {
    required property string band
    objectName: band
}
