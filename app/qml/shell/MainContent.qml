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
    focus: true

    // The slots' views; each view's own work supplies its component.
    property Component guideView: null
    property Component sidebarView: null
    property Component sessionsPage: null
    property Component dashboardPage: null
    property Component journalPage: null
    property Component askPage: null
    property Component settingsPage: null
    property Component dialogView: null

    WindowComposition {
        id: composition
    }

    Loader {
        objectName: "guide-slot"
        anchors.fill: parent
        active: composition.guide
        visible: composition.guide
        sourceComponent: content.guideView
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0
        visible: composition.sidebar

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
            currentIndex: composition.page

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
        active: composition.sidebar && composition.dialog
        sourceComponent: content.dialogView
    }
}
