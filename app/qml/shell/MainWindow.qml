import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Lumivore

// The main window: the menu bar over the content. The title, sizes and
// position are set again in C++ when the window is made, with the view
// models that live as long as this window.
ApplicationWindow {
    id: window
    objectName: "main-window"
    required property WindowViews views
    visible: false
    title: "Lumivore"
    minimumWidth: 960
    minimumHeight: 600
    color: Theme.bg_canvas
    // The ready-made controls draw with the views' theme.
    palette.window: ViewsTheme.background
    palette.windowText: ViewsTheme.foreground
    palette.base: ViewsTheme.list_background
    palette.alternateBase: ViewsTheme.list_even_background
    palette.text: ViewsTheme.foreground
    palette.button: ViewsTheme.button_background
    palette.buttonText: ViewsTheme.button_foreground
    palette.highlight: ViewsTheme.selection_background
    palette.highlightedText: ViewsTheme.foreground
    palette.link: ViewsTheme.link
    palette.mid: ViewsTheme.border
    palette.dark: ViewsTheme.switch_background
    palette.light: ViewsTheme.secondary_background
    palette.placeholderText: ViewsTheme.muted_foreground
    palette.toolTipBase: ViewsTheme.popover_background
    palette.toolTipText: ViewsTheme.popover_foreground

    menuBar: MainMenuBar {}

    MainContent {
        anchors.fill: parent
        views: window.views

        // Documents of their own, loaded when first shown: the window's first
        // frame waits only for what it shows.
        guideView: Qt.resolvedUrl("WindowGuide.qml")
        dashboardPage: Qt.resolvedUrl("WindowDashboard.qml")
        journalPage: Qt.resolvedUrl("WindowJournal.qml")
        askPage: Qt.resolvedUrl("WindowAsk.qml")
        settingsPage: Qt.resolvedUrl("WindowSettings.qml")
        dialogView: Qt.resolvedUrl("WindowDialog.qml")
        sidebarView: Component {
            Sidebar {
                workbench: window.views.workbench // qmllint disable unqualified
            }
        }
        sessionsPage: Component {
            SessionsPage {
                workbench: window.views.workbench // qmllint disable unqualified
                overview: window.views.overview // qmllint disable unqualified
            }
        }
    }
}
