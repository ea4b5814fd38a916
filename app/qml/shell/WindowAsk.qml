import Lumivore

// The ask page as the window shows it, bound to the window's view models.
AskPage {
    id: page
    required property WindowViews views
    model: page.views.ask
}
