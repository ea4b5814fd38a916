import QtQuick
import QtQuick.Controls.Basic
import Lumivore

// A tooltip in the palette's raised surface and text colours. The style's
// own box reads the control palette, which a popup on the overlay does not
// take from the window, so it stayed white in dark mode.
ToolTip {
    id: tip
    background: Rectangle {
        color: Theme.bg_raised
        border.width: 1
        border.color: Theme.border
        radius: 6
    }
}
