import QtQuick
import QtQuick.Layouts
import Lumivore

// The main window's menu bar over its content, for the catalogue: a view
// shows an item, so this stands for the window around them.
Rectangle {
    color: Theme.bg_canvas

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        MainMenuBar {
            Layout.fillWidth: true
        }

        MainContent {
            Layout.fillWidth: true
            Layout.fillHeight: true
        }
    }
}
