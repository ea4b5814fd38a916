import QtQuick
import Lumivore
import Lumivore.Testing

// The sidebar alone, over the demo index.
Rectangle {
    id: sheet
    required property WorkbenchSample model
    color: Theme.bg_canvas

    Sidebar {
        workbench: sheet.model.workbench
        anchors.top: parent.top
        anchors.bottom: parent.bottom
    }
}
