import QtQuick
import Lumivore

// The settings page as the window shows it, bound to the window's view
// models; the page's model knows whether it shows.
SettingsPage {
    id: settings
    // The slot that loads this is the window content's, whose views
    // these are, from the start: the page's own handlers may run first.
    property WindowViews views: content.views // qmllint disable unqualified
    model: settings.views.settings
    aiForm: settings.views.settingsAi ? settings.views.settingsAi.primary : null
    aiFallbackForm: settings.views.settingsAi ? settings.views.settingsAi.fallback : null
    onVisibleChanged: settings.model.shown = settings.visible
    Component.onCompleted: settings.model.shown = settings.visible
}
