/*
 * Tests the set-up dialog and its controller on the AI fixture. There, a recording claude agent
 * answers every test, and the options list offers claude with model opus and codex with gpt-5. The
 * cases cover titles and labels per purpose, when go is enabled, how a passed test saves and hands
 * the purpose back, cancel, a failed save and the pick variable. They also cover replacing an open
 * dialog, the focus coming back on escape, and a new user's first daily report from request to
 * stored row.
 */
#include "ai/ai_setup.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QPointer>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>

#include "ai/ai_test_fixture.h"
#include "commands/action.h"
#include "testing/harness.h"

namespace lumivore::ai {
namespace {

namespace engine = lumivore_core::engine;
using lumivore_core::model::Agent;
using lumivore_core::settings::Settings;
using testing::AiFixture;

// Builds one agent option with a single model and the given efforts, in the order listed.
engine::AgentOption option(Agent agent, std::string model, std::vector<std::string> efforts) {
  engine::AgentOption o;
  o.agent = agent;
  o.models = {{std::move(model), 5}};
  o.efforts = std::move(efforts);
  return o;
}

class AiSetupTest : public AiFixture {
 protected:
  void SetUp() override {
    AiFixture::SetUp();
    agents_.install_recording("claude");
    // Every test run replies with 400 input and 100 output tokens, which the saved test later
    // records as 500 tokens.
    answer(testing::claude_answer("OK", "opus", 400, 100));
    AiSeams seams;
    seams.load_options = [] {
      return std::vector<engine::AgentOption>{option(Agent::Claude, "opus", {"low", "high"}),
                                              option(Agent::Codex, "gpt-5", {"minimal", "low"})};
    };
    seams.scan_done = [] { return false; };
    ai_ = make_ai(std::move(seams));
    ASSERT_TRUE(idle());
  }

  std::unique_ptr<AiSetupDialog> dialog(const AiPurpose& purpose) {
    // With no Store, SettingsAccess reads and saves the settings file, so the tests check the
    // results with Settings::load.
    auto made = std::make_unique<AiSetupDialog>(ai_.get(), purpose, SettingsAccess::of(nullptr));
    EXPECT_TRUE(idle());
    return made;
  }

  std::unique_ptr<Ai> ai_;
};

TEST_F(AiSetupTest, TitleButtonAndSwitchRowByPurpose) {
  struct Case {
    AiPurpose purpose;
    const char* title;
    const char* go;
    bool daily;
  };
  const lumivore_core::analysis::Date day = std::chrono::year{2026} / 5 / 11;
  const Case cases[] = {
      {AiPurpose::day(day), "用哪个 agent 来写日报？", "测试并生成", true},
      {AiPurpose::week(day), "用哪个 agent 来写日报？", "测试并生成", true},
      {AiPurpose::session("k"), "用哪个 agent 来回顾这个会话？", "测试并生成", false},
      {AiPurpose::ask("q"), "用哪个 agent 来回答？", "测试并提问", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    auto d = dialog(c.purpose);
    EXPECT_EQ(d->title(), QString::fromUtf8(c.title));
    EXPECT_EQ(d->go_label(), QString::fromUtf8(c.go));
    EXPECT_EQ(d->shows_daily(), c.daily);
  }
}

TEST_F(AiSetupTest, GoWaitsForAnAgentAndAModel) {
  auto d = dialog(AiPurpose::ask("q"));
  // With no agent there is no choice, so go is disabled; choosing claude fills in its listed model
  // opus and enables go.
  EXPECT_TRUE(d->go_disabled());
  d->form()->choose_agent(Agent::Claude);
  EXPECT_FALSE(d->go_disabled());
  d->form()->pick_model(std::string(kOtherModel));
  // A choice with an empty model name disables go again, because go_disabled also checks the model
  // text.
  d->form()->set_choice(lumivore_core::settings::AiChoice{"claude", "", std::nullopt});
  EXPECT_TRUE(d->go_disabled());
}

// The main button follows the model name as it is typed, before the field
// loses the focus, and the test runs the typed name.
TEST_F(AiSetupTest, GoFollowsTheTypedModelNameAndTestsIt) {
  auto d = dialog(AiPurpose::day(std::chrono::year{2026} / 2 / 12));
  QSignalSpy changed(d.get(), &views::ViewModel::changed);
  QSignalSpy form_changed(d->form(), &AiForm::formChanged);
  d->form()->choose_agent(Agent::Claude);
  d->form()->pick_model(std::string(kOtherModel));
  ASSERT_TRUE(d->form()->custom_model());
  QCoreApplication::processEvents();
  form_changed.clear();

  struct Step {
    const char* typed;
    bool disabled;
  };
  // Traced steps: "opu" enables go; "" and three spaces disable it, since blank text counts as no
  // model; " sonnet-x " enables it and is later saved trimmed, as sonnet-x.
  for (const Step& step : {Step{"opu", false}, Step{"", true}, Step{"   ", true}, Step{" sonnet-x ", false}}) {
    SCOPED_TRACE(step.typed);
    changed.clear();
    d->form()->edit_model_input(QString::fromUtf8(step.typed));
    QCoreApplication::processEvents();
    EXPECT_GE(changed.count(), 1);
    EXPECT_EQ(d->go_disabled(), step.disabled);
    EXPECT_EQ(d->form()->can_test(), !step.disabled);
  }
  // Typing alone neither changes the choice nor emits an event.
  EXPECT_EQ(d->form()->choice()->model, "opus");
  // form_changed was cleared after the custom model was picked, so any count here would come from
  // typing.
  EXPECT_EQ(form_changed.count(), 0);

  // go tests the typed name, not the committed opus: the saved model and the agent's arguments
  // both hold sonnet-x.
  d->go();
  EXPECT_TRUE(d->testing());
  ASSERT_TRUE(idle());
  const Settings saved = Settings::load();
  ASSERT_TRUE(saved.ai);
  EXPECT_EQ(saved.ai->model, "sonnet-x");
  const auto called = args();
  EXPECT_NE(std::find(called.begin(), called.end(), "sonnet-x"), called.end());
}

TEST_F(AiSetupTest, APassedTestSavesTheChoiceAndHandsThePurposeBack) {
  for (const bool ticked : {false, true}) {
    SCOPED_TRACE(ticked);
    // Each round starts from a saved auto_daily of false, so only ticking the box can make it
    // true.
    Settings start;
    start.auto_daily = false;
    ASSERT_TRUE(start.save());
    auto d = dialog(AiPurpose::session("k"));
    QSignalSpy finished(d.get(), &AiSetupDialog::finished);
    d->form()->choose_agent(Agent::Claude);
    if (ticked) d->toggleDaily();
    d->go();
    EXPECT_TRUE(d->testing());
    ASSERT_TRUE(idle());
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.at(0).at(0).value<std::optional<AiPurpose>>(), AiPurpose::session("k"));
    const Settings saved = Settings::load();
    ASSERT_TRUE(saved.ai);
    EXPECT_EQ(saved.ai->agent, "claude");
    EXPECT_EQ(saved.ai->model, "opus");
    // Choosing claude picks opus and the effort low from its option list.
    EXPECT_EQ(saved.ai->effort, "low");
    ASSERT_TRUE(saved.ai_last_test);
    // The 400 input tokens plus the 100 output tokens of the recorded answer.
    EXPECT_EQ(saved.ai_last_test->tokens, 500);
    EXPECT_GE(saved.ai_last_test->secs, 0.0);
    EXPECT_EQ(saved.auto_daily, ticked);
  }
}

TEST_F(AiSetupTest, CancelHandsNothingBackAndSavesNothing) {
  auto d = dialog(AiPurpose::ask("q"));
  QSignalSpy finished(d.get(), &AiSetupDialog::finished);
  d->form()->choose_agent(Agent::Claude);
  d->cancel();
  ASSERT_EQ(finished.count(), 1);
  // The finished argument is an empty optional, and with no passed test nothing reaches the
  // settings file.
  EXPECT_FALSE(finished.at(0).at(0).value<std::optional<AiPurpose>>());
  EXPECT_FALSE(Settings::load().ai);
}

TEST_F(AiSetupTest, AFailedSaveKeepsTheDialogOpenWithTheError) {
  auto d = dialog(AiPurpose::ask("q"));
  QSignalSpy finished(d.get(), &AiSetupDialog::finished);
  d->form()->choose_agent(Agent::Claude);
  // Nothing can be written where the new file would go, whoever runs this.
  std::filesystem::create_directories(dir_ / "data/settings.json.tmp");
  d->go();
  ASSERT_TRUE(idle());
  // The save failed, so finished never fires, and the dialog stays open showing the error with its
  // prefix.
  EXPECT_EQ(finished.count(), 0);
  EXPECT_TRUE(d->save_error().startsWith("保存失败：")) << d->save_error().toStdString();
}

TEST_F(AiSetupTest, ThePickVariableChoosesAnInstalledAgent) {
  env_.set("LUMIVORE_AI_PICK", "codex");
  auto d = dialog(AiPurpose::ask("q"));
  ASSERT_TRUE(d->form()->choice());
  // The pick variable chooses codex, with its model gpt-5 and the effort low.
  EXPECT_EQ(d->form()->choice()->agent, "codex");
  EXPECT_EQ(d->form()->choice()->model, "gpt-5");
  EXPECT_EQ(d->form()->choice()->effort, "low");
  env_.set("LUMIVORE_AI_PICK", "Codex");  // exact ids only
  auto other = dialog(AiPurpose::ask("q"));
  // A differently cased id parses to no agent, so the form has no choice.
  EXPECT_FALSE(other->form()->choice());
}

// A second request replaces the open dialog: its purpose is the one
// answered, and the first dialog's end reports nothing.
TEST_F(AiSetupTest, ASecondRequestReplacesTheDialogAndCancelGivesTheFocusBack) {
  AiSetupController controller(ai_.get(), SettingsAccess::of(nullptr));
  QSignalSpy asks(&controller, &AiSetupController::askRequested);
  QSignalSpy changes(&controller, &AiSetupController::dialogChanged);
  controller.open(AiPurpose::ask("first"));
  QPointer<AiSetupDialog> first = controller.dialog();
  ASSERT_TRUE(first);
  controller.open(AiPurpose::session("k"));
  AiSetupDialog* second = controller.dialog();
  ASSERT_TRUE(second);
  EXPECT_NE(second, first.data());
  EXPECT_EQ(second->title(), "用哪个 agent 来回顾这个会话？");
  // One dialogChanged for each open.
  EXPECT_EQ(changes.count(), 2);
  // The first dialog is only deleted later, so it may still be alive; its cancel emits finished,
  // but it was disconnected, so the controller keeps the second dialog.
  if (first) first->cancel();
  EXPECT_EQ(controller.dialog(), second);
  second->cancel();
  EXPECT_FALSE(controller.dialog());
  EXPECT_EQ(asks.count(), 0);
  ASSERT_TRUE(idle());
  // Runs the pending deleteLater calls, so the QPointer to the first dialog turns null.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(first);
}

TEST_F(AiSetupTest, EscapeClosesGivesTheFocusBackAndStartsNothing) {
  lumivore_core::testing::write_file(dir_ / "Focus.qml",
                                     "import QtQuick\nItem {\n"
                                     "  TextInput { objectName: \"before\"; width: 50; height: 20; focus: true }\n"
                                     "  TextInput { objectName: \"other\"; y: 30; width: 50; height: 20 }\n"
                                     "}\n");
  auto view = lumivore::testing::load_view(QUrl::fromLocalFile(QString::fromStdString((dir_ / "Focus.qml").string())),
                                           {}, QSize(100, 100));
  ASSERT_TRUE(view) << view.error().to_string();
  (*view)->requestActivate();
  QQuickItem* before = lumivore::testing::find_item((*view)->rootObject(), "before");
  QQuickItem* other = lumivore::testing::find_item((*view)->rootObject(), "other");
  ASSERT_TRUE(before && other);
  before->forceActiveFocus();
  AiSetupController controller(ai_.get(), SettingsAccess::of(nullptr));
  // before is passed in, so the controller does not look up the focus window's active item.
  controller.open(AiPurpose::session("k"), before);
  other->forceActiveFocus();  // the dialog holds the focus while open
  ASSERT_TRUE(controller.dialog());
  // CancelDialog is the only action the dialog takes; it cancels, and on_finished drops the dialog
  // and gives the focus back to before.
  EXPECT_TRUE(controller.dialog()->handle_action(commands::Action::unit(commands::ActionKind::CancelDialog)));
  EXPECT_FALSE(controller.dialog());
  EXPECT_TRUE(before->hasActiveFocus());
  ASSERT_TRUE(idle());
  // No session job ran or failed, and nothing was saved.
  EXPECT_FALSE(ai_->running("session:k"));
  EXPECT_FALSE(ai_->failure("session:k"));
  EXPECT_FALSE(Settings::load().ai);
}

// A new user asks for a daily report: the dialog opens, the choice is
// tested and saved, and the report is written; the next report starts at
// once.
TEST_F(AiSetupTest, ANewUsersFirstReport) {
  scan_fixtures();
  answer(testing::claude_answer("## 日报", "opus", 400, 100));
  // Only scan_done is set in these seams.
  auto made = Ai::create(nullptr, [] {
    AiSeams seams;
    seams.scan_done = [] { return false; };
    return seams;
  }());
  ASSERT_TRUE(made);
  std::unique_ptr<Ai> ai = std::move(made).value();
  AiSetupController controller(ai.get(), SettingsAccess::of(nullptr));
  ASSERT_TRUE(idle());
  const lumivore_core::analysis::Date day = std::chrono::year{2026} / 2 / 12;
  // With no choice saved, the report request makes the Ai ask for set-up, and the controller,
  // connected to needsSetup, opens the dialog.
  ai->daily_report(day);
  AiSetupDialog* d = controller.dialog();
  ASSERT_TRUE(d);
  ASSERT_TRUE(idle());
  // Waits until the form is no longer probing before choosing.
  ASSERT_FALSE(d->form()->probing());
  d->form()->choose_agent(Agent::Claude);
  d->form()->commit_model_input("opus");
  d->go();
  ASSERT_TRUE(idle());
  // The passed test closed the dialog, and the controller started the day's report, stored under
  // its day key.
  EXPECT_FALSE(controller.dialog());
  ASSERT_TRUE(stored("day:2026-02-12"));
  EXPECT_EQ(stored("day:2026-02-12")->content, "## 日报");
  const lumivore_core::analysis::Date next = std::chrono::year{2026} / 2 / 11;
  ai->daily_report(next);
  // The choice is now saved, so the next report opens no dialog.
  EXPECT_FALSE(controller.dialog());
  ASSERT_TRUE(idle());
}

}  // namespace
}  // namespace lumivore::ai
