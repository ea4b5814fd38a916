/*
 * Backs the AI settings form: an agent picker, a model list with a free-text entry, an effort
 * list, and a test run of the current choice. The agent list is built from the options the Ai
 * entity loads, and is set up again on the entity's changes until it is non-empty. Choosing an
 * agent derives a default model and effort, then rebuilds the model and effort lists from the same
 * option. Every edit of the choice resets the test, cancelling a running one, and owners hear of
 * changes through a queued formChanged signal. A test runs run_test in a job with its own cancel
 * handle and a serial number, so only the latest test's result is shown.
 */
#include "ai/ai_form.h"

#include <QClipboard>
#include <QGuiApplication>

#include <algorithm>
#include <cstdio>

#include "analysis/store.h"
#include "engine/engine.h"
#include "format/numbers.h"
#include "jobs/run_job.h"
#include "style/fonts.h"

namespace lumivore::ai {

namespace engine = lumivore_core::engine;
using lumivore_core::Result;
using lumivore_core::fail;
using lumivore_core::model::Agent;

namespace {

// Converts UTF-8 using the view's size, so the text need not be null-terminated.
QString q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// Strips spaces, tabs, CR, LF, form feeds and vertical tabs from both ends; blank or empty input
// gives an empty string, and "  m1\n" gives "m1".
std::string trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n\f\v");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n\f\v");
  return std::string(text.substr(first, last - first + 1));
}

}  // namespace

Result<TestFigures> run_test(const std::string& agent_text, const std::string& model,
                             const std::optional<std::string>& effort, const engine::Cancel& cancel,
                             std::chrono::nanoseconds timeout, const std::filesystem::path& analyses_path) {
  // The limits are set before any engine call and stay held by the returned guard for the whole
  // function, across the test call below.
  const engine::LimitsGuard limits = engine::Limits::set(timeout, cancel);
  const std::optional<Agent> agent = Agent::parse(agent_text);
  // An agent id that does not parse, or one without an engine handle, fails with a message before
  // the test call.
  if (!agent) return fail("不认识的 agent：" + agent_text);
  const engine::EngineHandle handle = engine::of(*agent);
  if (!handle) return fail(std::string(agent->display_name()) + " 还不能在后台运行");
  LV_TRY(const engine::Reply reply, engine::test(*handle, model, effort));
  // The cost basis is input plus output tokens of the one test call; 1200 in and 300 out give
  // 1500.
  const std::int64_t tokens = reply.input_tokens + reply.output_tokens;
  std::vector<std::int64_t> samples;
  // The analyses store is optional here: if it fails to open, or the read fails, report_estimate
  // gets an empty sample list.
  if (auto store = lumivore_core::analysis::AnalysisStore::open(analyses_path)) {
    samples = store->recent_inputs("day:", 7).value_or(std::vector<std::int64_t>{});
  }
  return TestFigures{reply.secs, static_cast<std::uint64_t>(tokens),
                     static_cast<std::uint64_t>(engine::report_estimate(tokens, samples))};
}

AiForm::AiForm(Ai* ai, std::optional<lumivore_core::settings::AiChoice> initial, bool allow_none, QObject* parent)
    : views::ViewModel(parent), ai_(ai), choice_(std::move(initial)), allow_none_(allow_none) {
  // start_test calls whatever test_body_ holds, copied into the job; the default tests with
  // kTestTimeout and the default analyses path.
  test_body_ = [](const std::string& agent, const std::string& model, const std::optional<std::string>& effort,
                  const engine::Cancel& cancel) {
    return run_test(agent, model, effort, cancel, kTestTimeout,
                    lumivore_core::analysis::AnalysisStore::default_path());
  };
  // Each Ai change retries the picker set-up, which returns early once a non-empty list exists.
  if (ai_) connect(ai_, &Ai::changed, this, [this] { set_up_agent_picker(); });
  set_up_agent_picker();
}

AiForm::~AiForm() {
  // The running tool stops with its form.
  if (cancel_) cancel_->cancel();
}

// Gives the loaded option for the chosen agent, or null when there is no choice, no options yet,
// an id that does not parse, or an agent not among the options.
const engine::AgentOption* AiForm::option_of_choice() const {
  if (!choice_ || !ai_ || !ai_->options()) return nullptr;
  const std::optional<Agent> agent = Agent::parse(choice_->agent);
  if (!agent) return nullptr;
  return find_agent_models(*ai_->options(), *agent);
}

void AiForm::set_up_agent_picker() {
  // An empty picker is set up again: a check after installing a tool finds it.
  if ((agent_items_ && !agent_items_->empty()) || !ai_ || !ai_->options()) return;
  std::vector<AgentItem> items = ai_form_agent_items(*ai_->options());
  // A saved agent that is missing from the loaded options is still listed, so the form can show
  // the current choice.
  if (choice_) {
    if (const std::optional<Agent> agent = Agent::parse(choice_->agent);
        agent && !find_agent_models(*ai_->options(), *agent)) {
      items.push_back({choice_->agent, *agent});
    }
  }
  agent_items_ = std::move(items);
  // The lists are rebuilt for the current choice first; a queued agent is applied after that, and
  // it may replace the choice.
  rebuild_model_and_effort();
  apply_pending_agent();
  notify();
}

void AiForm::rebuild_model_and_effort() {
  const engine::AgentOption* option = option_of_choice();
  efforts_ = option ? option->efforts : std::vector<std::string>{};
  model_items_.clear();
  if (!choice_) return;
  if (option) model_items_ = ai_form_model_items(option->models);
  const std::string& model = choice_->model;
  // A saved model that is not listed is put first, so model_marked can still find it: a choice of
  // "m9" with options m1 and m2 gives m9, m1, m2, then the free-input entry.
  if (!model.empty() && std::none_of(model_items_.begin(), model_items_.end(),
                                     [&](const ModelItem& item) { return item.label == model; })) {
    model_items_.insert(model_items_.begin(), ModelItem{std::nullopt, model});
  }
  // The free-input entry is always last, even with no option; pick_model recognises it by its
  // label.
  model_items_.push_back({std::nullopt, std::string(kOtherModel)});
}

void AiForm::set_pending_agent(Agent agent) {
  // The agent is kept until an agent list exists; set_up_agent_picker applies it once the options
  // arrive.
  pending_agent_ = agent;
  apply_pending_agent();
}

void AiForm::apply_pending_agent() {
  if (!pending_agent_ || !agent_items_) return;
  // The pending agent is cleared before the check, so one not found among the options is dropped,
  // not retried.
  const Agent agent = *std::exchange(pending_agent_, std::nullopt);
  if (!ai_ || !ai_->options() || !find_agent_models(*ai_->options(), agent)) return;
  choose_agent(agent);
}

// Owners hear a change once the form's own update has returned, as every
// view event reaches its subscribers; an owner may then update the form.
void AiForm::emit_form_changed(int kind) {
  // The call is queued on this object, so it is discarded if the form is destroyed first. Kind 0
  // marks choice edits and 1 a finished test.
  QMetaObject::invokeMethod(this, [this, kind] { Q_EMIT formChanged(kind); }, Qt::QueuedConnection);
}

void AiForm::reset_test() {
  // Only a running test is cancelled; a finished test's figures are simply dropped.
  if (std::holds_alternative<TestRunning>(test_) && cancel_) cancel_->cancel();
  test_ = TestIdle{};
}

void AiForm::set_choice(std::optional<lumivore_core::settings::AiChoice> choice) {
  choice_ = std::move(choice);
  reset_test();
  custom_model_ = false;
  // Dropping the agent list makes set_up_agent_picker rebuild it for the new choice instead of
  // returning early.
  agent_items_.reset();
  model_items_.clear();
  efforts_.clear();
  set_up_agent_picker();
  notify();
}

void AiForm::choose_agent(std::optional<Agent> agent) {
  if (!agent) {
    // Clearing needs allow_none_ and an existing choice; otherwise nothing changes.
    if (!allow_none_ || !choice_) return;
    choice_.reset();
    model_items_.clear();
    efforts_.clear();
    custom_model_ = false;
    reset_test();
    emit_form_changed(0);
    notify();
    return;
  }
  // Choosing the current agent again keeps its model and effort.
  if (choice_ && choice_->agent == agent->id()) return;
  const engine::AgentOption* option = ai_ && ai_->options() ? find_agent_models(*ai_->options(), *agent) : nullptr;
  lumivore_core::settings::AiChoice next{std::string(agent->id()), {}, std::nullopt};
  // The defaults are the first listed model, and the effort "low" if offered, else the first
  // effort: {minimal, low, high} gives low, and {high, max} gives high.
  if (option && !option->models.empty()) next.model = option->models.front().first;
  if (option && !option->efforts.empty()) {
    const auto low = std::find(option->efforts.begin(), option->efforts.end(), "low");
    next.effort = low != option->efforts.end() ? *low : option->efforts.front();
  }
  // With no model to default to, the form opens the free input.
  custom_model_ = next.model.empty();
  model_input_text_.clear();
  choice_ = std::move(next);
  reset_test();
  rebuild_model_and_effort();
  emit_form_changed(0);
  notify();
}

void AiForm::set_effort(std::optional<std::string> effort) {
  if (!choice_) return;
  choice_->effort = std::move(effort);
  reset_test();
  emit_form_changed(0);
  notify();
}

void AiForm::pick_model(const std::string& label) {
  // The free-input entry does not change the model; the input starts from the current model and
  // waits for commit_model_input.
  if (label == kOtherModel) {
    custom_model_ = true;
    model_input_text_ = choice_ ? q(choice_->model) : QString();
    notify();
    Q_EMIT focusModelInput();
    return;
  }
  if (!choice_) {
    notify();
    return;
  }
  custom_model_ = false;
  choice_->model = label;
  reset_test();
  emit_form_changed(0);
  notify();
}

void AiForm::commit_model_input(const std::string& text) {
  // Only the trimmed text becomes the model, while the raw text stays in the input; blank text or
  // the same model changes nothing but the display.
  const std::string model = trimmed(text);
  model_input_text_ = q(text);
  if (!model.empty() && choice_ && model != choice_->model) {
    choice_->model = model;
    reset_test();
    emit_form_changed(0);
  }
  notify();
}

void AiForm::edit_model_input(const QString& text) {
  // Typing only updates the text; the choice changes only on commit.
  if (text == model_input_text_) return;
  model_input_text_ = text;
  notify();
}

std::string AiForm::model_text() const {
  // In free-input mode this is the typed text, trimmed, even before it is committed; can_test
  // relies on it.
  if (custom_model_) return trimmed(model_input_text_.toStdString());
  return choice_ ? choice_->model : std::string();
}

void AiForm::start_test() {
  // A button press does not always take the focus from the free input, so
  // its text as typed is what gets tested.
  if (custom_model_ && choice_) commit_model_input(model_input_text_.toStdString());
  // A test needs a choice with a model and no test already running; a second press during a run is
  // ignored.
  if (!choice_ || choice_->model.empty() || std::holds_alternative<TestRunning>(test_)) return;
  test_ = TestRunning{};
  engine::Cancel cancel;
  // Any older cancel handle is triggered before the new one replaces it.
  if (cancel_) cancel_->cancel();
  cancel_ = cancel;
  // The serial lets finish_test ignore results from tests started before this one.
  const std::uint64_t serial = ++test_serial_;
  notify();
  jobs::run_job(
      this,
      [body = test_body_, agent = choice_->agent, model = choice_->model, effort = choice_->effort, cancel] {
        return body(agent, model, effort, cancel);
      },
      [this, serial](Result<TestFigures> result) { finish_test(serial, std::move(result)); });
}

void AiForm::finish_test(std::uint64_t serial, Result<TestFigures> result) {
  // A choice change since the start cancelled this test and left the form
  // idle: its figures belong to another choice.
  if (serial != test_serial_ || !std::holds_alternative<TestRunning>(test_)) return;
  if (result) {
    test_ = TestPassed{*result};
  } else {
    // failure_reason turns the engine error into the message that is shown.
    test_ = TestFailed{engine::failure_reason(result.error())};
  }
  emit_form_changed(1);
  notify();
}

void AiForm::pickAgent(int index) {
  if (index < 0) {
    choose_agent(std::nullopt);
    return;
  }
  // A negative index asks to clear the choice; an index past the end, or a missing list, is
  // ignored.
  if (!agent_items_ || index >= static_cast<int>(agent_items_->size())) return;
  choose_agent((*agent_items_)[static_cast<std::size_t>(index)].agent);
}

void AiForm::pickModel(int index) {
  if (index < 0 || index >= static_cast<int>(model_items_.size())) return;
  pick_model(model_items_[static_cast<std::size_t>(index)].label);
}

void AiForm::pickEffort(int index) {
  if (index < 0 || index >= static_cast<int>(efforts_.size())) return;
  set_effort(efforts_[static_cast<std::size_t>(index)]);
}

QString AiForm::probing_text() const { return QStringLiteral("正在查找本机的 agent…"); }
QString AiForm::agent_placeholder() const { return QStringLiteral("选择一个 agent…"); }
QString AiForm::model_placeholder() const { return QStringLiteral("选择模型"); }
QString AiForm::model_input_placeholder() const { return QStringLiteral("模型名，例如 gpt-6-astra"); }

QStringList AiForm::agent_titles() const {
  QStringList out;
  if (agent_items_) {
    for (const AgentItem& item : *agent_items_) out.append(q(item.title()));
  }
  return out;
}

QVariantList AiForm::agent_ordinals() const {
  QVariantList out;
  if (agent_items_) {
    for (const AgentItem& item : *agent_items_) out.append(static_cast<int>(item.agent.ordinal()));
  }
  return out;
}

int AiForm::agent_marked() const {
  if (!agent_items_ || !choice_) return -1;
  for (std::size_t i = 0; i < agent_items_->size(); ++i) {
    // The match is on the item's label against the choice's agent id, so the extra item for an
    // unlisted saved agent is found too.
    if ((*agent_items_)[i].label == choice_->agent) return static_cast<int>(i);
  }
  return -1;
}

QStringList AiForm::model_titles() const {
  QStringList out;
  for (const ModelItem& item : model_items_) out.append(q(item.title()));
  return out;
}

QStringList AiForm::model_details() const {
  QStringList out;
  for (const ModelItem& item : model_items_) out.append(q(item.detail()));
  return out;
}

int AiForm::model_marked() const {
  if (!choice_ || choice_->model.empty()) return -1;
  for (std::size_t i = 0; i < model_items_.size(); ++i) {
    if (model_items_[i].label == choice_->model) return static_cast<int>(i);
  }
  return -1;
}

int AiForm::effort_mode() const {
  if (!choice_ || efforts_.empty()) return 0;
  // Gives 0 when there is nothing to choose, 1 for fewer than six efforts and 2 for six or more;
  // three efforts give 1.
  return efforts_.size() < 6 ? 1 : 2;
}

QStringList AiForm::effort_names() const {
  QStringList out;
  for (const std::string& effort : efforts_) out.append(q(effort));
  return out;
}

QVariantList AiForm::effort_options() const {
  QVariantList out;
  for (std::size_t i = 0; i < efforts_.size(); ++i) {
    out.append(QVariantMap{{QStringLiteral("value"), static_cast<int>(i)}, {QStringLiteral("label"), q(efforts_[i])}});
  }
  return out;
}

QVariantList AiForm::model_mono() const {
  QVariantList out;
  // Each entry is true when its other() is false, so the free-input entry is the one that differs.
  for (const ModelItem& item : model_items_) out.append(!item.other());
  return out;
}

int AiForm::effort_marked() const {
  // Gives -1 when no effort is chosen, or when the chosen one is not in this agent's list.
  if (!choice_ || !choice_->effort) return -1;
  const auto found = std::find(efforts_.begin(), efforts_.end(), *choice_->effort);
  return found == efforts_.end() ? -1 : static_cast<int>(found - efforts_.begin());
}

QString AiForm::test_text() const {
  if (std::holds_alternative<TestRunning>(test_)) return QStringLiteral("正在测试…");
  if (const auto* passed = std::get_if<TestPassed>(&test_)) {
    char secs[32];
    // Shows one decimal place, so 2.36 seconds shows as 2.4.
    std::snprintf(secs, sizeof secs, "%.1f", passed->figures.secs);
    return q("测试通过 · " + std::string(secs) + " 秒 · 本次 " +
             ui::format_count_approx(static_cast<std::int64_t>(passed->figures.tokens)) + " token");
  }
  if (const auto* failed = std::get_if<TestFailed>(&test_)) return q("测试失败：" + failed->message);
  return {};
}

QString AiForm::test_detail() const {
  if (const auto* passed = std::get_if<TestPassed>(&test_)) {
    // The estimate is run_test's report_estimate figure, shown only after a passed test.
    return q("按这次的开销算，每份日报约 " +
             ui::format_count_approx(static_cast<std::int64_t>(passed->figures.estimate)) + " token");
  }
  return {};
}

QFont AiForm::model_font() const { return style::mono_font(12); }

QString copy_label(bool copied) { return copied ? QStringLiteral("已复制") : QStringLiteral("复制"); }

QString AiForm::install_command() const { return QString::fromUtf8(kPiInstallCommand); }

void AiForm::copyInstallCommand() {
  if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(install_command());
  // copied_ is set whether or not a clipboard was found.
  copied_ = true;
  notify();
}

void AiForm::recheck() {
  // Forces a new options load; the Ai's changed signal then lets set_up_agent_picker rebuild an
  // empty list.
  if (ai_) ai_->ensure_loaded(true);
}

bool AiForm::can_test() const {
  // This uses model_text, so typed but uncommitted free input counts; start_test commits it before
  // testing.
  return choice_ && !model_text().empty() && !std::holds_alternative<TestRunning>(test_);
}

}  // namespace lumivore::ai
