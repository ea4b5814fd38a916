import Lumivore

// The guide as the window shows it, bound to the window's view models.
OnboardingGuide {
    id: guide
    // The slot that loads this is the window content's, whose views
    // these are, from the start: the page's own handlers may run first.
    property WindowViews views: content.views // qmllint disable unqualified
    model: guide.views.onboarding
    aiForm: guide.views.guideAi ? guide.views.guideAi.form : null
}
