import QtQuick
import QtQuick.Layouts
import Lumivore

// The window's content: the guide alone, or the sidebar and the page with
// the AI set-up dialog over them. Each slot's view comes with its own work
// and stays empty until then. This is the outermost key scope: the
// workbench's context and the global keys.
KeyScope {
    id: content
    objectName: "window-keys"
    keyContext: KeyContext.Workbench
    globalKeys: true
    handler: content.views ? content.views.workbenchKeys : null
    focus: true

    // The window's view models; none in a view loaded without a window.
    property WindowViews views: null

    // The slots' views; each view's own work supplies its component.
    property Component guideView: null
    property Component sidebarView: null
    property Component sessionsPage: null
    property Component dashboardPage: null
    property Component journalPage: null
    property Component askPage: null
    property Component settingsPage: null
    property Component dialogView: null

    // A page slot, made when its page first shows and kept from then on.
    component PageSlot: Loader {
        required property int page
        property int shownPage: 0
        property bool visited: false
        readonly property bool current: shownPage === page
        active: visited
        onCurrentChanged: if (current) visited = true
        Component.onCompleted: if (current) visited = true
    }

    // Without a launch the slots show the start's state.
    WindowComposition {
        id: startComposition
    }
    readonly property WindowComposition composition: content.views ? content.views.composition : startComposition

    Loader {
        objectName: "guide-slot"
        anchors.fill: parent
        active: content.composition.guide
        visible: content.composition.guide
        sourceComponent: content.guideView
        // The guide held the focus: the window's keys come back here.
        onActiveChanged: if (!active) content.forceActiveFocus()
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0
        visible: content.composition.sidebar

        Loader {
            objectName: "sidebar-slot"
            Layout.preferredWidth: 220
            Layout.fillHeight: true
            sourceComponent: content.sidebarView
        }

        // A page is made when first shown, so the window opens with the
        // current one only; hidden pages keep their state.
        StackLayout {
            objectName: "page-slots"
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: content.composition.page

            PageSlot {
                objectName: "sessions-slot"
                page: 0
                shownPage: content.composition.page
                sourceComponent: content.sessionsPage
            }
            PageSlot {
                objectName: "dashboard-slot"
                page: 1
                shownPage: content.composition.page
                sourceComponent: content.dashboardPage
            }
            PageSlot {
                objectName: "journal-slot"
                page: 2
                shownPage: content.composition.page
                sourceComponent: content.journalPage
            }
            PageSlot {
                objectName: "ask-slot"
                page: 3
                shownPage: content.composition.page
                sourceComponent: content.askPage
            }
            PageSlot {
                objectName: "settings-slot"
                page: 4
                shownPage: content.composition.page
                sourceComponent: content.settingsPage
            }
        }
    }

    Loader {
        objectName: "dialog-slot"
        anchors.fill: parent
        active: content.composition.sidebar && content.composition.dialog
        sourceComponent: content.dialogView
    }
}
