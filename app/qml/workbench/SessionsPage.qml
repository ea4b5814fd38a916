import QtQuick
import Lumivore

// The sessions page: the list pane on the left and the detail on the right.
Item {
    id: page
    required property Workbench workbench

    objectName: "sessions-page"

    ListPane {
        id: list
        workbench: page.workbench
        anchors.top: parent.top
        anchors.bottom: parent.bottom
    }
    DetailPane {
        anchors.left: list.right
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        detail: page.workbench.detail
        workbench: page.workbench
    }
}
