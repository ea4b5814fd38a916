// The AI form: which installed agent tool runs the AI work, with which
// model and effort, and a test of that choice. It saves nothing: owners
// hear every change through `formChanged` (0 the choice, 1 a test ended)
// and read `choice` and `test`. The pickers appear once the AI entity has
// probed the installed agents.
#pragma once

#include <QFont>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "ai/ai.h"
#include "ai/ai_form_items.h"
#include "base/error.h"
#include "engine/call.h"
#include "model/agent.h"
#include "model/settings.h"
#include "views/view_model.h"

namespace lumivore::ai {

struct TestFigures {
  double secs = 0;
  std::uint64_t tokens = 0;
  std::uint64_t estimate = 0;
};

struct TestIdle {};
struct TestRunning {};
struct TestPassed {
  TestFigures figures;
};
struct TestFailed {
  std::string message;
};
using AiFormTest = std::variant<TestIdle, TestRunning, TestPassed, TestFailed>;

inline constexpr std::chrono::seconds kTestTimeout{120};

// The test's body, off the UI thread: the tool run once under `timeout`
// and `cancel`, then the estimate from the last seven daily reports'
// inputs in `analyses_path`.
lumivore_core::Result<TestFigures> run_test(const std::string& agent, const std::string& model,
                                            const std::optional<std::string>& effort,
                                            const lumivore_core::engine::Cancel& cancel,
                                            std::chrono::nanoseconds timeout,
                                            const std::filesystem::path& analyses_path);

// The command that installs pi, the lightest agent tool that runs in the
// background.
inline constexpr char kPiInstallCommand[] = "npm install -g @earendil-works/pi-coding-agent";
// A copy button's label before and after its copy.
QString copy_label(bool copied);

class AiForm : public views::ViewModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by its owner")
  Q_PROPERTY(bool probing READ probing NOTIFY changed)
  Q_PROPERTY(QString probingText READ probing_text CONSTANT)
  Q_PROPERTY(QStringList agentTitles READ agent_titles NOTIFY changed)
  Q_PROPERTY(QVariantList agentOrdinals READ agent_ordinals NOTIFY changed)
  Q_PROPERTY(int agentMarked READ agent_marked NOTIFY changed)
  Q_PROPERTY(QString agentPlaceholder READ agent_placeholder CONSTANT)
  Q_PROPERTY(bool allowNone READ allow_none CONSTANT)
  Q_PROPERTY(bool hasChoice READ has_choice NOTIFY changed)
  Q_PROPERTY(bool customModel READ custom_model NOTIFY changed)
  Q_PROPERTY(bool showsModelSelect READ shows_model_select NOTIFY changed)
  Q_PROPERTY(QStringList modelTitles READ model_titles NOTIFY changed)
  Q_PROPERTY(QStringList modelDetails READ model_details NOTIFY changed)
  Q_PROPERTY(int modelMarked READ model_marked NOTIFY changed)
  Q_PROPERTY(QString modelPlaceholder READ model_placeholder CONSTANT)
  Q_PROPERTY(QString modelInputPlaceholder READ model_input_placeholder CONSTANT)
  Q_PROPERTY(QString modelInputText READ model_input_text NOTIFY changed)
  // 0 no effort control, 1 the segmented control, 2 the select.
  Q_PROPERTY(int effortMode READ effort_mode NOTIFY changed)
  Q_PROPERTY(QStringList efforts READ effort_names NOTIFY changed)
  Q_PROPERTY(int effortMarked READ effort_marked NOTIFY changed)
  // The segmented control's options: { value: position, label }.
  Q_PROPERTY(QVariantList effortOptions READ effort_options NOTIFY changed)
  // Per model entry: whether its label is drawn in the fixed-width face.
  Q_PROPERTY(QVariantList modelMono READ model_mono NOTIFY changed)
  // 0 idle, 1 testing, 2 passed, 3 failed.
  Q_PROPERTY(int testState READ test_state NOTIFY changed)
  Q_PROPERTY(QString testText READ test_text NOTIFY changed)
  Q_PROPERTY(QString testDetail READ test_detail NOTIFY changed)
  Q_PROPERTY(bool canTest READ can_test NOTIFY changed)
  // Model names in the fixed-width face, 12 px.
  Q_PROPERTY(QFont modelFont READ model_font CONSTANT)
  // No agent tool that runs in the background was found: the picker's list
  // would be empty, the hint how to install one shows instead.
  Q_PROPERTY(bool noAgents READ no_agents NOTIFY changed)
  Q_PROPERTY(QString installCommand READ install_command CONSTANT)
  Q_PROPERTY(QString copyLabel READ copy_label_text NOTIFY changed)

 public:
  using TestBody = std::function<lumivore_core::Result<TestFigures>(
      const std::string& agent, const std::string& model, const std::optional<std::string>& effort,
      const lumivore_core::engine::Cancel& cancel)>;

  AiForm(Ai* ai, std::optional<lumivore_core::settings::AiChoice> initial, bool allow_none,
         QObject* parent = nullptr);
  ~AiForm() override;

  // The body tests run (the real tool run by default).
  void set_test_body(TestBody body) { test_body_ = std::move(body); }

  const std::optional<lumivore_core::settings::AiChoice>& choice() const { return choice_; }
  const AiFormTest& test() const { return test_; }
  const std::optional<std::vector<AgentItem>>& agent_items() const { return agent_items_; }
  const std::vector<ModelItem>& model_items() const { return model_items_; }
  const std::vector<std::string>& efforts() const { return efforts_; }
  std::optional<lumivore_core::model::Agent> pending_agent() const { return pending_agent_; }

  // Replaces the whole choice, test idle, pickers rebuilt; emits nothing.
  void set_choice(std::optional<lumivore_core::settings::AiChoice> choice);
  void choose_agent(std::optional<lumivore_core::model::Agent> agent);
  void set_effort(std::optional<std::string> effort);
  // A confirmed model label: the sentinel opens the free input.
  void pick_model(const std::string& label);
  // The free input's text on Enter or focus loss.
  void commit_model_input(const std::string& text);
  // The free input's text as typed: only the buttons follow it, the choice
  // waits for the commit.
  void edit_model_input(const QString& text);
  // The model a test would run now: the free input's trimmed text while it
  // shows, else the choice's.
  std::string model_text() const;
  // Picks `agent` as soon as the options list it.
  void set_pending_agent(lumivore_core::model::Agent agent);
  void start_test();
  // Applies a result of the test numbered `serial`; a stale one is dropped.
  void finish_test(std::uint64_t serial, lumivore_core::Result<TestFigures> result);

  // What QML calls.
  Q_INVOKABLE void pickAgent(int index);  // -1 clears
  Q_INVOKABLE void pickModel(int index);
  Q_INVOKABLE void pickEffort(int index);
  Q_INVOKABLE void commitModel(const QString& text) { commit_model_input(text.toStdString()); }
  Q_INVOKABLE void editModel(const QString& text) { edit_model_input(text); }
  Q_INVOKABLE void startTest() { start_test(); }
  Q_INVOKABLE void copyInstallCommand();
  // Probes the installed agents again.
  Q_INVOKABLE void recheck();

  bool probing() const { return !agent_items_.has_value(); }
  QString probing_text() const;
  QStringList agent_titles() const;
  QVariantList agent_ordinals() const;
  int agent_marked() const;
  QString agent_placeholder() const;
  bool allow_none() const { return allow_none_; }
  bool has_choice() const { return choice_.has_value(); }
  bool custom_model() const { return custom_model_; }
  bool shows_model_select() const { return has_choice() && !custom_model_ && agent_items_.has_value(); }
  QStringList model_titles() const;
  QStringList model_details() const;
  int model_marked() const;
  QString model_placeholder() const;
  QString model_input_placeholder() const;
  QString model_input_text() const { return model_input_text_; }
  int effort_mode() const;
  QStringList effort_names() const;
  int effort_marked() const;
  QVariantList effort_options() const;
  QVariantList model_mono() const;
  int test_state() const { return static_cast<int>(test_.index()); }
  QString test_text() const;
  QString test_detail() const;
  bool can_test() const;
  QFont model_font() const;
  bool no_agents() const { return agent_items_ && agent_items_->empty(); }
  QString install_command() const;
  QString copy_label_text() const { return copy_label(copied_); }

 Q_SIGNALS:
  void formChanged(int kind);
  // The free input should take the keyboard focus.
  void focusModelInput();

 private:
  void set_up_agent_picker();
  void rebuild_model_and_effort();
  void apply_pending_agent();
  const lumivore_core::engine::AgentOption* option_of_choice() const;
  // A choice change: the test goes idle and a running one is cancelled.
  void reset_test();
  void emit_form_changed(int kind);

  QPointer<Ai> ai_;
  AiFormTest test_ = TestIdle{};
  std::optional<lumivore_core::settings::AiChoice> choice_;
  std::optional<std::vector<AgentItem>> agent_items_;
  std::vector<ModelItem> model_items_;
  std::vector<std::string> efforts_;
  std::optional<lumivore_core::engine::Cancel> cancel_;
  std::uint64_t test_serial_ = 0;
  bool custom_model_ = false;
  bool allow_none_ = false;
  std::optional<lumivore_core::model::Agent> pending_agent_;
  QString model_input_text_;
  TestBody test_body_;
  bool copied_ = false;
};

}  // namespace lumivore::ai
