// The AI forms of the window's pages: the settings page's primary and
// fall-back forms and the first-run guide's one, each over the AI entity.
// Each is a child of its page, so it goes with the page and outlives the
// page's own members; the page hears its forms' changes and follows the
// forms and the entity when they change.
#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include "ai/ai.h"
#include "ai/ai_form.h"
#include "ai/ai_form_port.h"
#include "guide/onboarding.h"
#include "settings/settings_view.h"

namespace lumivore::shell {

class SettingsAi : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made with the settings page")
  Q_PROPERTY(lumivore::ai::AiForm* primary READ primary CONSTANT)
  Q_PROPERTY(lumivore::ai::AiForm* fallback READ fallback CONSTANT)

 public:
  // Made as `page`'s child and handed to it.
  static SettingsAi& attach(settings_view::SettingsView& page, ai::Ai* ai);
  // The one attached to `page`, none before.
  static SettingsAi* of(const settings_view::SettingsView& page);

  ai::AiForm* primary() { return &primary_.form(); }
  ai::AiForm* fallback() { return &fallback_.form(); }

 private:
  SettingsAi(settings_view::SettingsView& page, ai::Ai* ai);

  ai::EnginePort engine_;
  ai::FormPort primary_;
  ai::FormPort fallback_;
};

class GuideAi : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made with the guide")
  Q_PROPERTY(lumivore::ai::AiForm* form READ form CONSTANT)

 public:
  static GuideAi& attach(onboarding::OnboardingView& guide, ai::Ai* ai);
  static GuideAi* of(const onboarding::OnboardingView& guide);

  ai::AiForm* form() { return &form_.form(); }

 private:
  GuideAi(onboarding::OnboardingView& guide, ai::Ai* ai);

  ai::EnginePort engine_;
  ai::FormPort form_;
};

}  // namespace lumivore::shell
