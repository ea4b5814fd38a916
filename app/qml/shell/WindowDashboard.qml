import Lumivore

// The dashboard page as the window shows it, bound to the window's view models.
Dashboard {
    id: page
    required property WindowViews views
    model: page.views.dashboard
}
