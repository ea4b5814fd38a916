pragma ComponentBehavior: Bound
import QtQuick
import Lumivore

// The sessions page: the list pane on the left and the detail on the right,
// which shows the overview while the composition says so.
Item {
    id: page
    required property Workbench workbench
    property WindowComposition composition: null
    property OverviewView overview: null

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
            active: page.composition !== null && page.overview !== null && page.composition.detail === 1
            sourceComponent: OverviewPage {
                model: page.overview
            }
        }
    }
}
