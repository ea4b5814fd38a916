import QtQuick
import Lumivore

// The sessions page: the list pane on the left and the detail on the right.
Item {
    id: page
    required property Workbench workbench
    // The window's overview, shown in the detail column with nothing open;
    // none in a view loaded without a window.
    property OverviewView overview: null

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
        overview: page.overview
    }
}
