import QtQuick
import Lumivore

// The sessions page: the list pane on the left and the detail on the right,
// which shows the overview while the window's composition says so.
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
    Item {
        anchors.left: list.right
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        DetailPane {
            anchors.fill: parent
            detail: page.workbench.detail
            workbench: page.workbench
        }
        Loader {
            anchors.fill: parent
            active: Root.views !== null && Root.views.composition.detail === 1
            sourceComponent: OverviewPage {
                model: Root.views.overview
            }
        }
    }
}
