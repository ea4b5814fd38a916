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

        guideView: Component {
            OnboardingGuide {
                model: window.views.onboarding // qmllint disable unqualified
                aiForm: window.views.guideAi ? window.views.guideAi.form : null // qmllint disable unqualified
            }
        }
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
        dashboardPage: Component {
            Dashboard {
                model: window.views.dashboard // qmllint disable unqualified
            }
        }
        journalPage: Component {
            JournalPage {
                model: window.views.journal // qmllint disable unqualified
                workbench: window.views.workbench // qmllint disable unqualified
            }
        }
        settingsPage: Component {
            SettingsPage {
                id: settings
                model: window.views.settings // qmllint disable unqualified
                aiForm: window.views.settingsAi ? window.views.settingsAi.primary : null // qmllint disable unqualified
                aiFallbackForm: window.views.settingsAi ? window.views.settingsAi.fallback : null // qmllint disable unqualified
                onVisibleChanged: settings.model.shown = settings.visible
                Component.onCompleted: settings.model.shown = settings.visible
            }
        }
        askPage: Component {
            AskPage {
                model: window.views.ask // qmllint disable unqualified
            }
        }
        dialogView: Component {
            AiSetupLayer {
                setup: window.views.aiSetup // qmllint disable unqualified
            }
        }
    }
}
