import QtQuick
import Lumivore
import Lumivore.Testing

// The sessions page beside the sidebar, over the demo index.
Rectangle {
    id: sheet
    required property WorkbenchSample model
    color: Theme.bg_canvas

    Sidebar {
        id: sidebar
        workbench: sheet.model.workbench
        anchors.top: parent.top
        anchors.bottom: parent.bottom
    }
    SessionsPage {
        workbench: sheet.model.workbench
        anchors.left: sidebar.right
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
    }
}
