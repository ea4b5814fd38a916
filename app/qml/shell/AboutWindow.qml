import QtQuick
import QtQuick.Window
import Lumivore

// The about window: the application's name and version.
Window {
    objectName: "about-window"
    width: 280
    height: 140
    minimumWidth: 280
    minimumHeight: 140
    title: "Lumivore"
    color: Theme.bg_canvas

    Column {
        anchors.centerIn: parent
        spacing: 6

        Text {
            objectName: "about-name"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Lumivore"
            color: Theme.text
            font.pixelSize: 18
            font.weight: Font.DemiBold
        }

        Text {
            objectName: "about-version"
            anchors.horizontalCenter: parent.horizontalCenter
            text: Root.version
            color: Theme.text_secondary
            font.pixelSize: 13
        }
    }
}
