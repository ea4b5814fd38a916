import QtQuick
import QtQuick.Window
import Lumivore

Window {
    id: window
    objectName: "main-window"
    width: 1200
    height: 800
    visible: true
    title: "Lumivore"
    // bg_canvas of the light palette until the theme serves it.
    color: "#ffffff"
}
