import Lumivore

// The settings page as the window shows it, bound to the window's view
// models; the page's model knows whether it shows.
SettingsPage {
    id: settings
    required property WindowViews views
    model: settings.views.settings
    aiForm: settings.views.settingsAi ? settings.views.settingsAi.primary : null
    aiFallbackForm: settings.views.settingsAi ? settings.views.settingsAi.fallback : null
    onVisibleChanged: settings.model.shown = settings.visible
    Component.onCompleted: settings.model.shown = settings.visible
}
