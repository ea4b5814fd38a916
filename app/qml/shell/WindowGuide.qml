import Lumivore

// The guide as the window shows it, bound to the window's view models.
OnboardingGuide {
    id: guide
    required property WindowViews views
    model: guide.views.onboarding
    aiForm: guide.views.guideAi ? guide.views.guideAi.form : null
}
