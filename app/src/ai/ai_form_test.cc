/*
 * Drives AiForm and its item helpers against a probe seam whose options each test can change. The
 * tests cover the pickers before and after the probe, each agent's default model and effort, and
 * how absent agents and models are listed. They also cover the free model input, clearing, the
 * no-agent hint, change signals delivered after each update returns, pending agents and silent
 * set_choice. Further tests exercise the QML pickers, check that the select's filter agrees with
 * matching(), and run the test body and the test line against a fake tool.
 */
#include "ai/ai_form.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>

#include <csignal>
#include <future>

#include "ai/ai_form_items.h"
#include "ai/ai_test_fixture.h"
#include "analysis/store.h"
#include "controls/select_filter_model.h"
#include "testing/harness.h"

namespace lumivore::ai {
namespace {

namespace engine = lumivore_core::engine;
using lumivore_core::Result;
using lumivore_core::fail;
using lumivore_core::model::Agent;
using lumivore_core::settings::AiChoice;
using lumivore_core::testing::read_file;
using testing::AiFixture;

using testing::agent_option;

// The form's events as its owners hear them: after the update returns.
int heard(QSignalSpy& spy) {
  // formChanged reaches owners only after the update returns, so pending events are processed
  // before counting.
  QCoreApplication::processEvents();
  return static_cast<int>(spy.count());
}

// Five options, one per case the form distinguishes: four efforts, seven efforts, no efforts,
// efforts without "low", and no models at all. The first model's 12345 uses show as "· 1.23 万",
// and its second model's 0 uses show no detail.
std::vector<engine::AgentOption> probed() {
  return {
      agent_option(Agent::Claude, {{"opus", 12345}, {"sonnet", 0}}, {"low", "medium", "high", "xhigh"}),
      agent_option(Agent::Pi, {{"zai/glm", 3}}, {"off", "minimal", "low", "medium", "high", "xhigh", "max"}),
      agent_option(Agent::Kimi, {{"kimi-k2", 1}}, {}),
      agent_option(Agent::Grok, {{"grok-code", 1}}, {"fast", "deep"}),
      agent_option(Agent::OpenCode, {}, {}),
  };
}

class AiFormTest : public AiFixture {
 protected:
  void SetUp() override {
    AiFixture::SetUp();
    AiSeams seams;
    seams.load_runner = [] { return RunnerOutcome(std::string("none")); };
    // The seam reads options_ at probe time through `this`, so a test can change the list and
    // probe again.
    seams.load_options = [this] { return options_; };
    seams.scan_done = [] { return false; };
    ai_ = make_ai(std::move(seams));
  }
  void probe() {
    ai_->ensure_loaded(true);
    ASSERT_TRUE(idle());
  }

  std::vector<engine::AgentOption> options_ = probed();
  std::unique_ptr<Ai> ai_;
};

// Before the probe the form has no pickers and no effort control. Afterwards the initial choice is
// marked: agent 0, model 0, and effort 2, since "high" is third among the first option's efforts.
TEST_F(AiFormTest, NoPickersBeforeTheOptionsThenTheInitialChoiceMarked) {
  AiForm form(ai_.get(), AiChoice{"claude", "opus", "high"}, false);
  EXPECT_TRUE(form.probing());
  EXPECT_EQ(form.probing_text(), "正在查找本机的 agent…");
  EXPECT_FALSE(form.shows_model_select());
  EXPECT_EQ(form.effort_mode(), 0);
  probe();
  EXPECT_FALSE(form.probing());
  EXPECT_EQ(form.agent_marked(), 0);
  EXPECT_EQ(form.model_marked(), 0);
  EXPECT_EQ(form.effort_marked(), 2);
}

TEST_F(AiFormTest, ChoosingAnAgentTakesItsFirstModelAndLowElseItsFirstEffort) {
  struct Case {
    Agent agent;
    std::string model;
    std::optional<std::string> effort;
    int effort_mode;
    bool custom_model;
  };
  // Each case gives the expected model, effort, effort control mode and whether the model must be
  // typed.
  const Case cases[] = {
      {Agent::Claude, "opus", "low", 1, false},   // four efforts: segmented
      {Agent::Pi, "zai/glm", "low", 2, false},    // seven: a select
      {Agent::Kimi, "kimi-k2", std::nullopt, 0, false},
      {Agent::Grok, "grok-code", "fast", 1, false},  // no "low": the first
      {Agent::OpenCode, "", std::nullopt, 0, true},   // no models: typed
  };
  probe();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.agent.id()));
    AiForm form(ai_.get(), std::nullopt, false);
    QSignalSpy changed(&form, &AiForm::formChanged);
    form.choose_agent(c.agent);
    ASSERT_TRUE(form.choice());
    EXPECT_EQ(form.choice()->agent, c.agent.id());
    EXPECT_EQ(form.choice()->model, c.model);
    EXPECT_EQ(form.choice()->effort, c.effort);
    EXPECT_EQ(form.effort_mode(), c.effort_mode);
    EXPECT_EQ(form.custom_model(), c.custom_model);
    // A test needs a model, so the agent without models cannot test until one is typed.
    EXPECT_EQ(form.can_test(), !c.model.empty());
    // Choosing an agent emits one event of kind 0, a change of the choice.
    ASSERT_EQ(heard(changed), 1);
    EXPECT_EQ(changed.at(0).at(0).toInt(), 0);
    // Choosing the agent already chosen changes nothing, so no second event follows.
    form.choose_agent(c.agent);  // the same agent again
    EXPECT_EQ(heard(changed), 1);
  }
}

// An agent that was not probed is appended last and marked. Its model list holds only the chosen
// model with no detail, then the other-model entry.
TEST_F(AiFormTest, AnAbsentAgentIsListedLastAndAnUnlistedModelFirst) {
  probe();
  AiForm form(ai_.get(), AiChoice{"codex", "gpt-x", std::nullopt}, false);
  ASSERT_TRUE(form.agent_items());
  EXPECT_EQ(form.agent_items()->back().label, "codex");
  EXPECT_EQ(form.agent_marked(), static_cast<int>(form.agent_items()->size()) - 1);
  ASSERT_EQ(form.model_items().size(), 2u);
  EXPECT_EQ(form.model_items()[0].label, "gpt-x");
  EXPECT_EQ(form.model_items()[0].detail(), "");
  EXPECT_TRUE(form.model_items()[1].other());
  EXPECT_EQ(form.model_marked(), 0);

  AiForm claude(ai_.get(), AiChoice{"claude", "opus-old", std::nullopt}, false);
  // A chosen model missing from the probed list comes first, ahead of the probed models and the
  // other-model entry. Its detail is empty, like the zero-use model's.
  EXPECT_EQ(claude.model_titles(), (QStringList{"opus-old", "opus", "sonnet", "其他模型…"}));
  EXPECT_EQ(claude.model_details(), (QStringList{"", "· 1.23 万", "", ""}));
}

// Picking the last entry switches to typing, fills the input with the current model and asks for
// focus. The choice itself stays unchanged, so no event is sent.
TEST_F(AiFormTest, TheOtherModelEntryFillsAndFocusesTheInputWithoutAChange) {
  probe();
  AiForm form(ai_.get(), AiChoice{"claude", "opus", std::nullopt}, false);
  QSignalSpy changed(&form, &AiForm::formChanged);
  QSignalSpy focus(&form, &AiForm::focusModelInput);
  form.pickModel(static_cast<int>(form.model_items().size()) - 1);
  EXPECT_TRUE(form.custom_model());
  EXPECT_EQ(form.model_input_text(), "opus");
  EXPECT_EQ(focus.count(), 1);
  EXPECT_EQ(heard(changed), 0);
  EXPECT_EQ(form.choice()->model, "opus");
}

// A blank commit is ignored. A padded name is committed trimmed with one event, and recommitting
// the same name sends none.
TEST_F(AiFormTest, TheFreeInputCommitsTrimmedTextOnly) {
  probe();
  AiForm form(ai_.get(), std::nullopt, false);
  form.choose_agent(Agent::OpenCode);
  QCoreApplication::processEvents();
  QSignalSpy changed(&form, &AiForm::formChanged);
  form.commit_model_input("   ");
  EXPECT_EQ(form.choice()->model, "");
  EXPECT_EQ(heard(changed), 0);
  form.commit_model_input(" gpt-x ");
  EXPECT_EQ(form.choice()->model, "gpt-x");
  EXPECT_EQ(heard(changed), 1);
  form.commit_model_input("gpt-x");
  EXPECT_EQ(heard(changed), 1);
}

// With none disallowed, -1 keeps the choice and sends nothing. With none allowed, it clears the
// choice and sends one event.
TEST_F(AiFormTest, ClearingTheAgentOnlyWhenNoneIsAllowed) {
  probe();
  for (const bool allow : {false, true}) {
    AiForm form(ai_.get(), AiChoice{"claude", "opus", std::nullopt}, allow);
    QSignalSpy changed(&form, &AiForm::formChanged);
    form.pickAgent(-1);
    EXPECT_EQ(form.has_choice(), !allow);
    EXPECT_EQ(heard(changed), allow ? 1 : 0);
  }
}

// With no agent tool installed the picker would open empty: the form says
// so for the hint, copies pi's install command, and a new check after the
// install fills the picker.
TEST_F(AiFormTest, NoAgentToolShowsTheHintUntilACheckFindsOne) {
  // An empty probe leaves the picker empty, so the hint shows. Copying puts the install command on
  // the clipboard and switches the button label.
  options_.clear();
  probe();
  AiForm form(ai_.get(), std::nullopt, false);
  ASSERT_FALSE(form.probing());
  EXPECT_TRUE(form.no_agents());
  EXPECT_EQ(form.copy_label_text(), "复制");
  form.copyInstallCommand();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8(kPiInstallCommand));
  EXPECT_EQ(form.copy_label_text(), "已复制");
  // A configured agent that is not installed is still listed: no hint.
  AiForm configured(ai_.get(), AiChoice{"claude", "opus", std::nullopt}, false);
  EXPECT_FALSE(configured.no_agents());

  options_ = probed();
  // recheck probes again with the restored options, so the picker fills and the hint goes.
  form.recheck();
  ASSERT_TRUE(idle());
  EXPECT_FALSE(form.no_agents());
  EXPECT_EQ(form.agent_titles().size(), static_cast<qsizetype>(probed().size()));
}

// The handler checks that it never runs inside choose_agent. An update made from inside the
// handler is heard on the next event round, hence the two processEvents calls.
TEST_F(AiFormTest, OwnersHearAChangeOnceTheFormsUpdateHasReturned) {
  probe();
  AiForm form(ai_.get(), std::nullopt, true);
  bool updating = false;
  std::vector<std::string> seen;
  QObject::connect(&form, &AiForm::formChanged, [&](int kind) {
    EXPECT_FALSE(updating) << kind;
    seen.push_back(form.choice() ? form.choice()->agent : "");
    // A handler may update the form again.
    if (seen.size() == 1) form.choose_agent(Agent::Kimi);
  });
  updating = true;
  form.choose_agent(Agent::Pi);
  updating = false;
  EXPECT_TRUE(seen.empty());
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  EXPECT_EQ(seen, (std::vector<std::string>{"pi", "kimi"}));
}

// A pending agent waits for the probe. When installed, it becomes the choice with the usual
// defaults; when absent, no choice is made and the pending agent is dropped.
TEST_F(AiFormTest, APendingAgentIsPickedOnceTheOptionsArriveAndOnlyWhenInstalled) {
  AiForm form(ai_.get(), std::nullopt, false);
  form.set_pending_agent(Agent::Pi);
  AiForm absent(ai_.get(), std::nullopt, false);
  absent.set_pending_agent(Agent::Codex);
  EXPECT_FALSE(form.has_choice());
  probe();
  ASSERT_TRUE(form.choice());
  EXPECT_EQ(form.choice()->agent, "pi");
  EXPECT_EQ(form.choice()->effort, "low");
  EXPECT_FALSE(absent.has_choice());
  EXPECT_FALSE(absent.pending_agent());
}

// set_choice rebuilds the pickers without an event. Seven efforts give the select (mode 2), and
// "high" sits at index 4 after off, minimal, low and medium. A later pick of effort 0 sends one
// event.
TEST_F(AiFormTest, SetChoiceRebuildsSilently) {
  probe();
  AiForm form(ai_.get(), AiChoice{"claude", "opus", std::nullopt}, false);
  QSignalSpy changed(&form, &AiForm::formChanged);
  form.set_choice(AiChoice{"pi", "zai/glm", "high"});
  EXPECT_EQ(heard(changed), 0);
  EXPECT_EQ(form.effort_mode(), 2);
  EXPECT_EQ(form.effort_marked(), 4);
  form.pickEffort(0);
  EXPECT_EQ(form.choice()->effort, "off");
  EXPECT_EQ(heard(changed), 1);
}

// The agent and model pickers as the settings page lays them out: the
// fallback form's agent box offers a cross that clears the choice, and the
// closed model box shows the model's use count.
TEST_F(AiFormTest, TheFallbacksCrossClearsItsAgentAndTheModelBoxShowsItsUses) {
  // A small QML scene with both pickers on one form. MessageGuard collects QML warnings, and the
  // loop requires none.
  probe();
  lumivore_core::testing::write_file(dir_ / "Pickers.qml", R"(import QtQuick
import Lumivore
Item {
  required property AiForm form
  AiAgentPicker { objectName: "agent"; width: 260; form: parent.form }
  AiModelPicker { objectName: "model"; y: 40; width: 260; form: parent.form }
}
)");
  for (const bool allow : {true, false}) {
    SCOPED_TRACE(allow);
    lumivore::testing::MessageGuard guard;
    AiForm form(ai_.get(), AiChoice{"claude", "opus", std::nullopt}, allow);
    auto view = lumivore::testing::load_view(QUrl::fromLocalFile(QString::fromStdString((dir_ / "Pickers.qml").string())),
                                             {{"form", QVariant::fromValue(&form)}}, QSize(300, 120));
    ASSERT_TRUE(view) << view.error().to_string();
    QQuickItem* root = (*view)->rootObject();
    QQuickItem* model_detail = lumivore::testing::find_item(lumivore::testing::find_item(root, "model"), "select-box-detail");
    ASSERT_TRUE(model_detail);
    EXPECT_TRUE(model_detail->isVisible());
    EXPECT_EQ(model_detail->property("text").toString(), "· 1.23 万");

    QQuickItem* cross = lumivore::testing::find_item(lumivore::testing::find_item(root, "agent"), "select-clear");
    ASSERT_TRUE(cross);
    // The clearing cross shows only when the form allows no agent.
    EXPECT_EQ(cross->isVisible(), allow);
    if (!allow) continue;
    QSignalSpy changed(&form, &AiForm::formChanged);
    // A click at the cross's centre must clear the choice without also opening the select's list.
    lumivore::testing::click(**view, cross->mapToScene(QPointF(cross->width() / 2, cross->height() / 2)));
    EXPECT_FALSE(form.has_choice());
    ASSERT_EQ(heard(changed), 1);
    EXPECT_EQ(changed.at(0).at(0).toInt(), 0);
    lumivore::testing::grab(**view);
    EXPECT_FALSE(cross->isVisible());
    // The box did not open its list under the cross.
    QObject* popup = root->findChild<QObject*>("select-popup");
    EXPECT_TRUE(popup == nullptr || !popup->property("opened").toBool());
    EXPECT_TRUE(guard.messages().isEmpty()) << guard.messages().join("\n").toStdString();
  }
}

// Search is case-insensitive substring matching on what the user reads, with the query trimmed of
// spaces, tabs and newlines. Blank queries match everything, and the other-model entry matches by
// its displayed title, not its label.
TEST(AiFormItems, SearchKeepsTitlesHoldingTheQueryInAnyCase) {
  std::vector<engine::AgentOption> every;
  for (const Agent agent : Agent::all()) every.push_back(agent_option(agent, {}, {}));
  const std::vector<AgentItem> agents = ai_form_agent_items(every);
  std::vector<ModelItem> models = ai_form_model_items({{"deepseek-chat", 3}, {"glm", 0}});
  models.push_back({std::nullopt, std::string(kOtherModel)});
  const auto titles = [&](std::string_view query) {
    std::vector<std::string> out;
    for (const int i : matching(agents, query)) out.push_back(agents[static_cast<std::size_t>(i)].title());
    return out;
  };
  using Titles = std::vector<std::string>;
  EXPECT_EQ(titles("cla"), Titles{"Claude Code"});
  EXPECT_EQ(titles("CLA"), Titles{"Claude Code"});
  EXPECT_EQ(titles("code"), (Titles{"Claude Code", "Codex", "Kimi Code", "OpenCode", "CodeBuddy Code"}));
  // Letters that appear in a title but not next to one another do not match.
  EXPECT_EQ(titles("dsh"), Titles{});
  EXPECT_EQ(titles("deepseek"), Titles{"DeepSeek Harness"});
  EXPECT_EQ(titles("pi"), (Titles{"Oh My Pi", "Pi"}));
  EXPECT_EQ(titles(" cla "), Titles{"Claude Code"});
  EXPECT_EQ(titles("\tkimi code\n"), Titles{"Kimi Code"});
  EXPECT_EQ(titles("my pi"), Titles{"Oh My Pi"});
  EXPECT_EQ(matching(models, "  "), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(matching(models, "其他"), std::vector<int>{2});
  EXPECT_EQ(matching(models, ""), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(models[0].detail(), "· 3");
  EXPECT_EQ(models[1].detail(), "");
  EXPECT_EQ((ModelItem{12345, "m"}).detail(), "· 1.23 万");
  // The label is one control character plus five letters.
  EXPECT_EQ(kOtherModel.size(), 6u);
  // Items compare equal by label alone, even when their agents differ.
  EXPECT_EQ((AgentItem{"claude", Agent::Claude}), (AgentItem{"claude", Agent::Codex}));  // equal by label
  EXPECT_EQ(find_agent_models(every, Agent::Pi)->agent, Agent::Pi);
  EXPECT_EQ(find_agent_models({}, Agent::Pi), nullptr);
}

// For each query, the select's filtered rows, mapped back to source positions, must equal
// matching() on the same items, so the QML list and the C++ search agree. The model tester aborts
// on any inconsistency in the filter model.
TEST(AiFormItems, TheSelectsListAgreesWithTheItemsMatch) {
  std::vector<engine::AgentOption> every;
  for (const Agent agent : Agent::all()) every.push_back(agent_option(agent, {}, {}));
  const std::vector<AgentItem> agents = ai_form_agent_items(every);
  QStringList titles;
  for (const AgentItem& item : agents) titles.append(QString::fromStdString(item.title()));
  controls::SelectFilterModel list;
  QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::Fatal);
  list.set_items(titles);
  for (const char* query : {"cla", "CLA", "code", "dsh", "deepseek", "pi", "", " cla ", "  ", " my pi"}) {
    SCOPED_TRACE(query);
    list.set_query(QString::fromUtf8(query));
    std::vector<int> rows;
    for (int row = 0; row < list.rowCount(); ++row) rows.push_back(list.sourceIndex(row));
    EXPECT_EQ(rows, matching(agents, query));
  }
}

// The test body and the test line, with the fake "claude".
class AiFormRunTest : public AiFormTest {
 protected:
  // The fake tool answers with 400 and 100 tokens, which the form reports as 500.
  void SetUp() override {
    AiFormTest::SetUp();
    agents_.install_recording("claude");
    answer(testing::claude_answer("OK", "opus", 400, 100));
  }
  std::filesystem::path analyses() const { return lumivore_core::analysis::AnalysisStore::default_path(); }
};

// With no daily reports the estimate is the run's 500 tokens doubled, 1000. With three reports of
// 10000, 20000 and 30000 input tokens, the mean 20000 plus the 500 gives 20500.
TEST_F(AiFormRunTest, TheEstimateAddsTheMeanOfTheLastDailyInputsElseDoubles) {
  engine::Cancel cancel;
  auto none = run_test("claude", "opus", std::nullopt, cancel, kTestTimeout, analyses());
  ASSERT_TRUE(none) << none.error().to_string();
  EXPECT_EQ(none->tokens, 500u);
  EXPECT_EQ(none->estimate, 1000u);
  auto store = lumivore_core::analysis::AnalysisStore::open(analyses());
  ASSERT_TRUE(store);
  int n = 0;
  for (const std::int64_t input : {10000, 20000, 30000}) {
    ++n;
    // Each record is a daily report with its input token count; the loop writes three.
    ASSERT_TRUE(store->put({"day:2026-05-0" + std::to_string(n), n, "m", input, 1, 0, "r"}));
  }
  auto three = run_test("claude", "opus", std::nullopt, cancel, kTestTimeout, analyses());
  ASSERT_TRUE(three);
  EXPECT_EQ(three->estimate, 20500u);
}

// An unknown agent id and an agent that cannot run in the background fail before anything runs. A
// tool sleeping 5 seconds under a 300 ms limit fails with the overrun reason.
TEST_F(AiFormRunTest, TheBodysOwnFailures) {
  engine::Cancel cancel;
  struct Case {
    const char* agent;
    std::string text;
  };
  const Case cases[] = {{"nope", "不认识的 agent：nope"}, {"cursor", "Cursor 还不能在后台运行"}};
  for (const Case& c : cases) {
    auto result = run_test(c.agent, "m", std::nullopt, cancel, kTestTimeout, analyses());
    ASSERT_FALSE(result);
    EXPECT_EQ(engine::failure_reason(result.error()), c.text);
  }
  then("sleep 5\n");
  auto late = run_test("claude", "opus", std::nullopt, cancel, std::chrono::milliseconds(300), analyses());
  ASSERT_FALSE(late);
  EXPECT_NE(engine::failure_reason(late.error()).find("运行超过"), std::string::npos)
      << engine::failure_reason(late.error());
}

// A second start while running is ignored, so the log holds one run. While running the form cannot
// test again. The pass shows seconds, 500 tokens and the 1000-token estimate, and sends one event
// of kind 1.
TEST_F(AiFormRunTest, APassedTestShowsItsFiguresAndTwoQuickPressesRunOnce) {
  probe();
  then("echo run >> \"$FAKE_LOG/runs\"\n");
  AiForm form(ai_.get(), AiChoice{"claude", "opus", std::nullopt}, false);
  QSignalSpy changed(&form, &AiForm::formChanged);
  form.start_test();
  form.start_test();
  EXPECT_EQ(form.test_text(), "正在测试…");
  EXPECT_FALSE(form.can_test());
  ASSERT_TRUE(idle());
  EXPECT_EQ(read_file(log("runs")), "run\n");
  ASSERT_EQ(form.test_state(), 2);
  EXPECT_TRUE(form.test_text().startsWith("测试通过 · ")) << form.test_text().toStdString();
  EXPECT_TRUE(form.test_text().endsWith(" 秒 · 本次 500 token")) << form.test_text().toStdString();
  EXPECT_EQ(form.test_detail(), "按这次的开销算，每份日报约 1000 token");
  ASSERT_EQ(heard(changed), 1);
  EXPECT_EQ(changed.at(0).at(0).toInt(), 1);
}

TEST_F(AiFormRunTest, AFailedTestShowsTheReason) {
  probe();
  // The fake tool prints an error result and exits with status 1, which the form shows as a failed
  // test.
  answer(R"({"type":"result","subtype":"error","is_error":true,"result":"quota exhausted"})", "", 1);
  AiForm form(ai_.get(), AiChoice{"claude", "opus", std::nullopt}, false);
  form.start_test();
  ASSERT_TRUE(idle());
  ASSERT_EQ(form.test_state(), 3);
  EXPECT_TRUE(form.test_text().startsWith("测试失败：")) << form.test_text().toStdString();
}

// Destroying the form mid-test must cancel the run and end the tool's process.
TEST_F(AiFormRunTest, DroppingTheFormMidTestStopsTheTool) {
  probe();
  then("echo $$ > \"$FAKE_LOG/pid\"\nsleep 30\n");
  auto form = std::make_unique<AiForm>(ai_.get(), AiChoice{"claude", "opus", std::nullopt}, false);
  form->start_test();
  ASSERT_TRUE(until([&] { return std::filesystem::exists(log("pid")) && !read_file(log("pid")).empty(); }));
  const pid_t pid = static_cast<pid_t>(std::stol(read_file(log("pid"))));
  form.reset();
  ASSERT_TRUE(idle());
  EXPECT_NE(::kill(pid, 0), 0);
}

// The body blocks on a gate. Committing another model while it waits resets the test to idle, so
// the result released afterwards belongs to an earlier test and is dropped. The only event heard
// is the commit's kind 0.
TEST_F(AiFormRunTest, AResultForAnEarlierChoiceIsDropped) {
  probe();
  auto gate = std::make_shared<std::promise<void>>();
  auto released = std::make_shared<std::shared_future<void>>(gate->get_future().share());
  AiForm form(ai_.get(), AiChoice{"claude", "opus", std::nullopt}, false);
  form.set_test_body([released](const std::string&, const std::string&, const std::optional<std::string>&,
                                const engine::Cancel&) -> Result<TestFigures> {
    released->wait();
    return TestFigures{1.0, 10, 20};
  });
  QSignalSpy changed(&form, &AiForm::formChanged);
  form.start_test();
  form.commit_model_input("sonnet");
  EXPECT_EQ(form.test_state(), 0);
  gate->set_value();
  ASSERT_TRUE(idle());
  EXPECT_EQ(form.test_state(), 0);
  ASSERT_EQ(heard(changed), 1);
  EXPECT_EQ(changed.at(0).at(0).toInt(), 0);
}

}  // namespace
}  // namespace lumivore::ai
