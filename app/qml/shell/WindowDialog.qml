import Lumivore

// The AI set-up dialog's layer as the window shows it over the page.
AiSetupLayer {
    id: layer
    required property WindowViews views
    setup: layer.views.aiSetup
}
