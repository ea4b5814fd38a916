import Lumivore

// The journal page as the window shows it, bound to the window's view models.
JournalPage {
    id: page
    required property WindowViews views
    model: page.views.journal
    workbench: page.views.workbench
}
