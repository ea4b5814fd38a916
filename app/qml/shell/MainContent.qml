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

        // Hidden pages keep their state.
        StackLayout {
            objectName: "page-slots"
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: content.composition.page

            Loader {
                objectName: "sessions-slot"
                sourceComponent: content.sessionsPage
            }
            Loader {
                objectName: "dashboard-slot"
                sourceComponent: content.dashboardPage
            }
            Loader {
                objectName: "journal-slot"
                sourceComponent: content.journalPage
            }
            Loader {
                objectName: "ask-slot"
                sourceComponent: content.askPage
            }
            Loader {
                objectName: "settings-slot"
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
