import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Lumivore

// The main window: the menu bar over the content. The title, sizes and
// position are set again in C++ when the window is made.
ApplicationWindow {
    id: window
    objectName: "main-window"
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

        guideView: Component {
            OnboardingGuide {
                model: Root.views.onboarding
                aiForm: Root.views.guideAi ? Root.views.guideAi.form : null
            }
        }
        sidebarView: Component {
            Sidebar {
                workbench: Root.views.workbench
            }
        }
        sessionsPage: Component {
            SessionsPage {
                workbench: Root.views.workbench
            }
        }
        dashboardPage: Component {
            Dashboard {
                model: Root.views.dashboard
            }
        }
        journalPage: Component {
            JournalPage {
                model: Root.views.journal
            }
        }
        settingsPage: Component {
            SettingsPage {
                id: settings
                model: Root.views.settings
                aiForm: Root.views.settingsAi ? Root.views.settingsAi.primary : null
                aiFallbackForm: Root.views.settingsAi ? Root.views.settingsAi.fallback : null
                onVisibleChanged: settings.model.shown = settings.visible
                Component.onCompleted: settings.model.shown = settings.visible
            }
        }
        askPage: Component {
            AskPage {
                model: Root.views.ask
            }
        }
        dialogView: Component {
            AiSetupLayer {}
        }
    }
}
