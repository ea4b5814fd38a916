import Lumivore

// The journal page as the window shows it, bound to the window's view models.
JournalPage {
    id: page
    // The slot that loads this is the window content's, whose views
    // these are, from the start: the page's own handlers may run first.
    property WindowViews views: content.views // qmllint disable unqualified
    model: page.views.journal
    workbench: page.views.workbench
}
