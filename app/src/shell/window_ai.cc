/*
 * Builds the AI form holders for the settings page and the first-run guide, each made as a QObject
 * child of its page and handed to it. Each holder wraps the AI entity in an engine port and one or
 * two form ports over the page's working settings. It relays changes of a form's kind to the page
 * and makes the page redraw on any change of the entity or its forms.
 */
#include "shell/window_ai.h"

namespace lumivore::shell {

namespace {

// The page redraws with the entity (its engine list) and with each form
// (a test starting or a picker filling changes the page's rows).
void follow(views::ViewModel& page, ai::Ai* ai, std::initializer_list<ai::AiForm*> forms) {
  if (ai != nullptr) QObject::connect(ai, &ai::Ai::changed, &page, &views::ViewModel::notify);
  for (ai::AiForm* form : forms) QObject::connect(form, &ai::AiForm::changed, &page, &views::ViewModel::notify);
}

}  // namespace

SettingsAi::SettingsAi(settings_view::SettingsView& page, ai::Ai* ai)
    : QObject(&page),
      engine_(ai),
      primary_(ai, page.working().ai, false),
      fallback_(ai, page.working().fallback_ai, true) {
  // The signal carries an int; the page takes the kind as a byte, so it is narrowed here.
  connect(primary(), &ai::AiForm::formChanged, &page,
          [&page](int kind) { page.primary_form_changed(static_cast<std::uint8_t>(kind)); });
  connect(fallback(), &ai::AiForm::formChanged, &page,
          [&page](int kind) { page.fallback_form_changed(static_cast<std::uint8_t>(kind)); });
  follow(page, ai, {primary(), fallback()});
  page.set_ai(&engine_, &primary_, &fallback_);
}

SettingsAi& SettingsAi::attach(settings_view::SettingsView& page, ai::Ai* ai) {
  return *new SettingsAi(page, ai);  // owned by the page
}

SettingsAi* SettingsAi::of(const settings_view::SettingsView& page) {
  // Only direct children are searched, so this finds the holder attach made and returns null
  // before attach.
  return page.findChild<SettingsAi*>(QString(), Qt::FindDirectChildrenOnly);
}

GuideAi::GuideAi(onboarding::OnboardingView& guide, ai::Ai* ai)
    : QObject(&guide), engine_(ai), form_(ai, guide.working().ai, false) {
  connect(form(), &ai::AiForm::formChanged, &guide,
          [&guide](int kind) { guide.form_changed(static_cast<std::uint8_t>(kind)); });
  follow(guide, ai, {form()});
  guide.set_ai(&engine_, &form_);
}

GuideAi& GuideAi::attach(onboarding::OnboardingView& guide, ai::Ai* ai) {
  return *new GuideAi(guide, ai);  // owned by the guide
}

GuideAi* GuideAi::of(const onboarding::OnboardingView& guide) {
  return guide.findChild<GuideAi*>(QString(), Qt::FindDirectChildrenOnly);
}

}  // namespace lumivore::shell
