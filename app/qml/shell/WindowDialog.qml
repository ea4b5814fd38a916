import Lumivore

// The AI set-up dialog's layer as the window shows it over the page.
AiSetupLayer {
    id: layer
    // The slot that loads this is the window content's, whose views
    // these are, from the start: the page's own handlers may run first.
    property WindowViews views: content.views // qmllint disable unqualified
    setup: layer.views.aiSetup
}
