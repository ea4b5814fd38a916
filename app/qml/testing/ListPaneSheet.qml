import QtQuick
import Lumivore

// The list pane alone, over the demo index.
Rectangle {
    id: sheet
    required property WorkbenchSample model
    color: Theme.bg_canvas

    ListPane {
        workbench: sheet.model.workbench
        anchors.top: parent.top
        anchors.bottom: parent.bottom
    }
}
