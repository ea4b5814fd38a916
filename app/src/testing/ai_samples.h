// The AI set-up dialog and form in the states the screenshots show:
// probing, a passed test, a failed test and an agent with many efforts.
// The entity's options are fixed and the tests answer at once, so every
// picture is the same.
#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "ai/ai.h"
#include "ai/ai_form.h"
#include "ai/ai_setup.h"

namespace lumivore::testing {

// The installed agents every sample's probe finds: Claude Code, Codex and Pi
// with models and efforts, Kimi Code with neither.
std::vector<lumivore_core::engine::AgentOption> sample_ai_options();
// An AI entity over `data_dir`'s analyses.db with no choice, whose probe
// finds `options`, probed already.
std::unique_ptr<ai::Ai> sample_ai(const std::filesystem::path& data_dir,
                                  std::vector<lumivore_core::engine::AgentOption> options);

class AiSamples : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the view catalogue")
  Q_PROPERTY(lumivore::ai::AiSetupDialog* probing READ probing CONSTANT)
  Q_PROPERTY(lumivore::ai::AiSetupDialog* passed READ passed CONSTANT)
  Q_PROPERTY(lumivore::ai::AiSetupDialog* failed READ failed CONSTANT)
  Q_PROPERTY(lumivore::ai::AiSetupDialog* efforts READ efforts CONSTANT)
  Q_PROPERTY(lumivore::ai::AiForm* fallbackForm READ fallback_form CONSTANT)

 public:
  explicit AiSamples(const std::filesystem::path& data_dir);
  ~AiSamples() override;
  static std::unique_ptr<QObject> make(const std::filesystem::path& data_dir);

  ai::AiSetupDialog* probing() const { return probing_.get(); }
  ai::AiSetupDialog* passed() const { return passed_.get(); }
  ai::AiSetupDialog* failed() const { return failed_.get(); }
  ai::AiSetupDialog* efforts() const { return efforts_.get(); }
  ai::AiForm* fallback_form() const { return fallback_.get(); }

 private:
  std::unique_ptr<ai::Ai> ai_;
  std::unique_ptr<ai::AiSetupDialog> probing_;
  std::unique_ptr<ai::AiSetupDialog> passed_;
  std::unique_ptr<ai::AiSetupDialog> failed_;
  std::unique_ptr<ai::AiSetupDialog> efforts_;
  std::unique_ptr<ai::AiForm> fallback_;
};

}  // namespace lumivore::testing
