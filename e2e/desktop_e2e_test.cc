// The desktop application as a person uses it, on a real X server with a
// session bus: journeys through the steps below, each step leaving a
// screenshot (and the element tree beside it) in its journey's shots
// folder. The steps of a journey run in order over one home and desktop,
// and one that fails stops its journey; the journeys share nothing, so
// the test runner runs them side by side.
#include <sqlite3.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "analysis/history.h"
#include "app_process.h"
#include "desktop.h"
#include "home.h"
#include "session_services.h"
#include "testing/script.h"
#include "testing/temp_env.h"

namespace lumivore::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr char kQuit[] = "退出";
// A word the Claude fixture's talk uses many times.
constexpr char kSearchWord[] = "dialyzer";
// The model the fake agent tool says it answered with.
constexpr char kToolModel[] = "claude-e2e-1";
// The model typed into the AI set-up.
constexpr char kSetUpModel[] = "claude-opus-4-6";

// What every step works on.
struct Journey {
  Home home;
  std::unique_ptr<Desktop> desktop;
  std::unique_ptr<SessionServices> services;
  std::unique_ptr<AppProcess> app;
  fs::path shots = LUMIVORE_E2E_SHOTS;
  int shot_number = 0;
  // Carried from one step to a later one.
  std::string overview_headline;
  double today_tokens = -1;

  lumivore_core::Result<void> start_app() {
    auto started = AppProcess::start(LUMIVORE_APP_PROGRAM, home, *desktop, desktop->bus_address(), shots / "app.log");
    if (!started) return lumivore_core::fail(std::move(started).error());
    app = std::move(started).value();
    return {};
  }

  // The screen, and beside it the tree it showed, for the developer to see.
  void shot(const std::string& name) {
    char prefix[8];
    std::snprintf(prefix, sizeof prefix, "%02d-", ++shot_number);
    const fs::path png = shots / (prefix + name + ".png");
    // The pointer off the window, so that no hover tooltip hides the view.
    static_cast<void>(desktop->run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("1439"),
                                                               QStringLiteral("959")}));
    auto taken = desktop->screenshot(png.string());
    EXPECT_TRUE(taken) << taken.error().to_string();
    if (app && app->running()) {
      if (auto tree = app->tree()) lumivore_core::testing::write_file(fs::path(png).replace_extension(".txt"), tree->describe());
    }
  }
};

// A count as the application writes it, "1,234" or "12.34 万", after
// `lead` in `text`; rounded as shown.
std::optional<double> count_after(const std::string& text, const std::string& lead) {
  const std::regex pattern(lead + "([0-9][0-9,]*(\\.[0-9]+)?)( ?(万|亿))?");
  std::smatch match;
  if (!std::regex_search(text, match, pattern)) return std::nullopt;
  std::string digits = match[1].str();
  std::erase(digits, ',');
  double value = std::stod(digits);
  if (match[4] == "万") value *= 1e4;
  if (match[4] == "亿") value *= 1e8;
  return value;
}

// Today's tokens from the tooltip's "今日 token 12.34 万 · …" line.
std::optional<double> tokens_in(const QString& tooltip) { return count_after(tooltip.toStdString(), "今日 token "); }

// Today's tokens on the dashboard's first tile: the number, then its unit
// in a text of its own.
std::optional<double> dashboard_tokens(const ItemTree& tree) {
  const auto board = tree.find("dashboard");
  if (!board) return std::nullopt;
  const std::vector<std::string>& texts = board->second->texts;
  for (std::size_t i = 0; i + 2 < texts.size(); ++i) {
    if (texts[i] == "今日 token") return count_after(texts[i + 1] + " " + texts[i + 2], "^");
  }
  return std::nullopt;
}

// The tray item's menu is exported a moment after the item registers.
bool click_quit(const SessionServices& services) {
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (std::chrono::steady_clock::now() < deadline) {
    if (services.click(QString::fromUtf8(kQuit))) return true;
    std::this_thread::sleep_for(250ms);
  }
  return false;
}

std::string menu_labels(const SessionServices& services) {
  std::string out;
  QString error;
  for (const MenuEntry& entry : services.menu(&error)) out += std::to_string(entry.id) + ":" + entry.label.toStdString() + " ";
  return out + "(items: " + services.items().join(' ').toStdString() + ") " + error.toStdString();
}

std::optional<QString> wait_tooltip(SessionServices& services, const std::function<bool(const QString&)>& done,
                                    std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  std::optional<QString> last;
  while (std::chrono::steady_clock::now() < deadline) {
    last = services.tooltip();
    if (last && done(*last)) return last;
    std::this_thread::sleep_for(250ms);
  }
  return last;
}

bool any_shows(const std::vector<const TreeItem*>& items, std::string_view text) {
  return std::any_of(items.begin(), items.end(), [text](const TreeItem* item) { return item->shows(text); });
}

// The processes whose parent is this one: the orphans of an ended
// application come here, for the process is their subreaper.
std::vector<int> children_except(std::initializer_list<qint64> known) {
  std::vector<int> out;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || !std::isdigit(static_cast<unsigned char>(name[0]))) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    const auto close = line.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 2));
    char state = 0;
    int parent = 0;
    rest >> state >> parent;
    const int pid = std::stoi(name);
    if (parent != ::getpid() || state == 'Z') continue;
    if (std::find(known.begin(), known.end(), pid) != known.end()) continue;
    out.push_back(pid);
  }
  return out;
}

std::string integrity_of(const fs::path& index) {
  sqlite3* db = nullptr;
  std::string result = "cannot open";
  if (sqlite3_open_v2(index.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
      result = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    }
    sqlite3_finalize(statement);
  }
  sqlite3_close(db);
  return result;
}

// ---- the steps ----

// First start: the guide lists the fixture agents, shows the quota step
// (no login in this home, so nothing asks to go on the network: the
// consent switches stay away), skips the AI set-up and finishes on the
// dashboard.
void first_start_guide(Journey& run) {
  ASSERT_TRUE(run.start_app());
  ASSERT_TRUE(run.app->wait_item("onboarding", 90s)) << "no first-run guide";
  auto [found, tree] = run.app->wait_tree([](const ItemTree& t) { return t.starting("ob-agent-").size() >= 3; });
  ASSERT_TRUE(found) << tree.describe();
  const auto agents = tree.starting("ob-agent-");
  for (const char* agent : {"Claude", "Codex", "Pi"}) EXPECT_TRUE(any_shows(agents, agent)) << agent;
  run.shot("guide-sources");

  ASSERT_TRUE(run.app->click("ob-next"));
  auto [consent, quota] = run.app->wait_tree([](const ItemTree& t) { return t.find("ob-preview").has_value(); });
  ASSERT_TRUE(consent) << quota.describe();
  EXPECT_TRUE(quota.starting("ob-read-").empty()) << "a network reader offered without a login";
  run.shot("guide-consent");

  ASSERT_TRUE(run.app->click("ob-next"));
  ASSERT_TRUE(run.app->wait_item("ob-later")) << "no AI step";
  ASSERT_TRUE(run.app->click("ob-later"));
  run.shot("guide-ai");
  ASSERT_TRUE(run.app->click("ob-next"));
  auto [closing, last] = run.app->wait_tree([](const ItemTree& t) {
    const auto next = t.find("ob-next");
    return next && next->second->text() == "打开行情看板";
  });
  ASSERT_TRUE(closing) << last.describe();
  run.shot("guide-finish");

  ASSERT_TRUE(run.app->click("ob-next"));
  auto [done, after] = run.app->wait_tree([](const ItemTree& t) { return !t.find("onboarding") && t.find("dashboard"); });
  ASSERT_TRUE(done) << after.describe();
}

// The tray item registers with the panel; its tooltip's first line gives
// today's tokens once the first scan has read the fixtures.
void tray_item(Journey& run) {
  auto tooltip = wait_tooltip(*run.services, [](const QString& t) { return tokens_in(t).value_or(0) > 0; }, 90s);
  ASSERT_TRUE(tooltip) << "no tray item registered";
  const auto tokens = tokens_in(*tooltip);
  ASSERT_TRUE(tokens && *tokens > 0) << tooltip->toStdString();
  run.today_tokens = *tokens;
  const auto menu = run.services->menu();
  EXPECT_TRUE(std::any_of(menu.begin(), menu.end(), [](const MenuEntry& e) { return e.label == QString::fromUtf8(kQuit); }));
  lumivore_core::testing::write_file(run.shots / "tray-tooltip.txt", tooltip->toStdString() + "\n");
  run.shot("tray-scanned");
}

// The dashboard: tiles, the usage chart and the lists, with today's data.
void dashboard(Journey& run) {
  ASSERT_TRUE(run.app->key("ctrl+1"));
  // The page reloads on its own beat, after the scan's first results.
  auto [shown, tree] = run.app->wait_tree(
      [&](const ItemTree& t) { return dashboard_tokens(t).value_or(0) > 0; }, 60s);
  ASSERT_TRUE(shown) << tree.describe();
  // The tile and the tooltip round the same total.
  const double tile = *dashboard_tokens(tree);
  EXPECT_NEAR(tile, run.today_tokens, run.today_tokens * 0.01);
  run.shot("dashboard");
}

std::string texts_of(const ItemTree& tree, std::string_view name) {
  const auto found = tree.find(name);
  if (!found) return {};
  std::string out = found->second->text();
  for (const std::string& line : found->second->texts) out += (out.empty() ? "" : " ") + line;
  return out;
}

// The list's title closes the open session; the detail column shows the
// overview again.
void close_session(Journey& run) {
  ASSERT_TRUE(run.app->click("list-title"));
  auto [closed, tree] = run.app->wait_tree([](const ItemTree& t) { return !t.find("detail"); });
  ASSERT_TRUE(closed) << tree.describe();
}

// How often `part` stands in `text`.
std::size_t count_of(std::string_view text, std::string_view part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

// The pieces of `text` from each `open` to the next `close` after it.
std::vector<std::string_view> blocks_of(std::string_view text, std::string_view open, std::string_view close) {
  std::vector<std::string_view> out;
  for (std::size_t at = text.find(open); at != std::string_view::npos; at = text.find(open, at + open.size())) {
    const std::size_t end = text.find(close, at);
    out.push_back(text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
  }
  return out;
}

// What an exported session holds: its title, its turns, its tool calls
// and how many of them hold their result.
struct ExportShape {
  std::string title;
  std::size_t turns = 0;
  std::size_t tools = 0;
  std::size_t paired = 0;
};

ExportShape markdown_shape(std::string_view text) {
  ExportShape shape;
  if (text.starts_with("# ")) shape.title = std::string(text.substr(2, text.find('\n') - 2));
  shape.turns = count_of(text, "\n### 🧑 ");
  for (std::string_view block : blocks_of(text, "<details><summary>🔧 ", "</details>")) {
    ++shape.tools;
    if (block.find("\n```text\n") != std::string_view::npos) ++shape.paired;
  }
  return shape;
}

ExportShape html_shape(std::string_view text) {
  ExportShape shape;
  const std::size_t open = text.find("<title>");
  const std::size_t close = text.find("</title>");
  if (open != std::string_view::npos && close != std::string_view::npos) {
    shape.title = std::string(text.substr(open + 7, close - open - 7));
  }
  shape.turns = count_of(text, "<div class=\"user\">");
  for (std::string_view block : blocks_of(text, "<details class=\"tool\">", "</details>")) {
    ++shape.tools;
    if (block.find("<pre") != std::string_view::npos) ++shape.paired;
  }
  return shape;
}

// The open session exported as a person does it: the menu bar's "文件",
// its entry, then the name typed over the save dialog's chosen one and
// Enter. Returns the written file's text.
std::optional<std::string> export_through_dialog(Journey& run, const std::string& entry, const fs::path& target,
                                                 const std::string& shot) {
  EXPECT_TRUE(run.app->click("menu-bar", std::pair{112, 16}));
  auto [opened, menu] = run.app->wait_tree([&](const ItemTree& t) { return any_shows(t.starting("menu-item-"), entry); });
  EXPECT_TRUE(opened) << menu.describe();
  if (!opened) return std::nullopt;
  for (const TreeItem* item : menu.starting("menu-item-")) {
    if (item->shows(entry)) {
      EXPECT_TRUE(run.app->click(item->name));
      break;
    }
  }
  // No window manager hands the dialog the keyboard: it is given it, its
  // name field holding the focus within.
  auto focused = run.desktop->run(QStringLiteral("xdotool"),
                                  {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                                   QStringLiteral("--name"), QStringLiteral("^另存为$"), QStringLiteral("windowfocus"),
                                   QStringLiteral("--sync")});
  EXPECT_TRUE(focused) << (focused ? "" : focused.error().to_string());
  if (!focused) return std::nullopt;
  run.shot(shot + "-dialog");
  // Keys into the focused dialog: the app's own key() would focus the main
  // window, which the dialog blocks.
  const auto press = [&](const char* keys) {
    return run.desktop->run(QStringLiteral("xdotool"),
                            {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QString::fromUtf8(keys)})
        .has_value();
  };
  EXPECT_TRUE(press("ctrl+a"));
  EXPECT_TRUE(run.app->type(target.filename().string()));
  EXPECT_TRUE(press("Return"));
  auto [saved, after] = run.app->wait_tree([&](const ItemTree&) { return fs::exists(target); });
  EXPECT_TRUE(saved) << target << "\n" << after.describe();
  if (!saved) return std::nullopt;
  run.shot(shot + "-saved");
  return lumivore_core::testing::read_file(target);
}

// Exports the open session as Markdown and as a web page into a folder of
// the test's own and reads both back: the title the detail shows, its
// turns, its tool calls each with its result.
void export_open_session(Journey& run, const ItemTree& detail) {
  const std::string title = texts_of(detail, "detail-title");
  // The dialog opens in the Downloads folder.
  const fs::path folder = run.home.home() / "Downloads";
  fs::create_directories(folder);
  // No file manager on this desktop: the opener records its call.
  const fs::path opened = run.home.root() / "opened";
  lumivore_core::testing::write_script(run.home.root() / "bin/xdg-open",
                                       "printf '%s\\n' \"$*\" >> '" + opened.string() + "'\n");

  const auto markdown = export_through_dialog(run, "导出为 Markdown", folder / "session.md", "workbench-export-md");
  ASSERT_TRUE(markdown);
  const ExportShape md = markdown_shape(*markdown);
  EXPECT_FALSE(md.title.empty());
  EXPECT_NE(title.find(md.title.substr(0, std::min<std::size_t>(md.title.size(), 24))), std::string::npos)
      << "shown " << title << ", exported " << md.title;
  EXPECT_GE(md.turns, 1u) << *markdown;
  EXPECT_GE(md.tools, 1u) << *markdown;
  EXPECT_EQ(md.paired, md.tools) << *markdown;

  const auto html = export_through_dialog(run, "导出为网页", folder / "session.html", "workbench-export-html");
  ASSERT_TRUE(html);
  const ExportShape page = html_shape(*html);
  EXPECT_EQ(page.title, md.title);
  EXPECT_EQ(page.turns, md.turns);
  EXPECT_EQ(page.tools, md.tools);
  EXPECT_EQ(page.paired, page.tools);
}

// The workbench: the session list, a search whose hits open a session at
// its matches, the transcript, the context view and the exports.
void workbench(Journey& run) {
  ASSERT_TRUE(run.app->key("ctrl+4"));
  auto [listed, tree] = run.app->wait_tree([](const ItemTree& t) { return t.starting("session-").size() >= 3; }, 60s);
  ASSERT_TRUE(listed) << tree.describe();
  run.shot("workbench-list");

  // The session's keys reach the workbench from the list: the star goes
  // on and off.
  ASSERT_TRUE(run.app->click("session-0"));
  ASSERT_TRUE(run.app->wait_tree([](const ItemTree& t) { return t.find("detail").has_value(); }).first);
  ASSERT_TRUE(run.app->key("ctrl+d"));
  auto [starred, stars] = run.app->wait_tree([](const ItemTree& t) { return t.find("row-star").has_value(); });
  ASSERT_TRUE(starred) << stars.describe();
  run.shot("workbench-starred");
  ASSERT_TRUE(run.app->key("ctrl+d"));
  ASSERT_TRUE(run.app->wait_tree([](const ItemTree& t) { return !t.find("row-star"); }).first);
  close_session(run);

  ASSERT_TRUE(run.app->click("search-input"));
  ASSERT_TRUE(run.app->type(kSearchWord));
  auto [hit, hits] = run.app->wait_tree([](const ItemTree& t) { return !t.starting("hit-").empty(); });
  ASSERT_TRUE(hit) << hits.describe();
  EXPECT_TRUE(hits.find("search-scope")) << hits.describe();
  run.shot("workbench-search");

  ASSERT_TRUE(run.app->click("hit-0"));
  auto [opened, detail] = run.app->wait_tree([](const ItemTree& t) {
    return t.find("detail") && t.find("hit-counter") && !t.starting("md-").empty();
  });
  ASSERT_TRUE(opened) << detail.describe();
  const std::string first = texts_of(detail, "hit-counter");
  EXPECT_NE(first.find(kSearchWord), std::string::npos) << first;
  run.shot("workbench-hit");
  ASSERT_TRUE(run.app->click("hit-next"));
  auto [moved, next] = run.app->wait_tree([&](const ItemTree& t) {
    const std::string now = texts_of(t, "hit-counter");
    return !now.empty() && now != first;
  });
  EXPECT_TRUE(moved) << first << "\n" << next.describe();
  // The long runs of tool calls sit folded in the transcript.
  EXPECT_FALSE(next.starting("fold-").empty() && next.starting("tools-").empty()) << next.describe();
  run.shot("workbench-next-hit");

  ASSERT_TRUE(run.app->click("tab-1"));
  auto [curve, context] = run.app->wait_tree([](const ItemTree& t) {
    return t.find("context-view") && t.find("context-curve-region") && !t.starting("axis-label-").empty();
  });
  ASSERT_TRUE(curve) << context.describe();
  run.shot("workbench-context");
  ASSERT_TRUE(run.app->click("tab-0"));
  auto [back, transcript] = run.app->wait_tree([](const ItemTree& t) { return !t.starting("md-").empty(); });
  ASSERT_TRUE(back) << transcript.describe();
  export_open_session(run, transcript);


  ASSERT_TRUE(run.app->click("search-input"));
  ASSERT_TRUE(run.app->key("ctrl+a"));
  ASSERT_TRUE(run.app->key("BackSpace"));
  ASSERT_TRUE(run.app->wait_tree([](const ItemTree& t) { return t.starting("hit-").empty(); }).first);
  close_session(run);
}

// The overview in the sessions page, and the cache file it leaves.
void overview(Journey& run) {
  ASSERT_TRUE(run.app->key("ctrl+4"));
  auto [shown, tree] = run.app->wait_tree([](const ItemTree& t) { return t.find("ov-heatmap").has_value(); }, 60s);
  ASSERT_TRUE(shown) << tree.describe();
  const auto page = tree.find("overview-page");
  ASSERT_TRUE(page);
  run.overview_headline = page->second->texts.empty() ? "" : page->second->texts.front();
  EXPECT_TRUE(any_shows(tree.starting("ov-agent-"), "Pi")) << tree.describe();
  const fs::path cache = run.home.data_dir() / "overview.json";
  auto [cached, _] = run.app->wait_tree([&](const ItemTree&) { return fs::exists(cache); }, 30s);
  EXPECT_TRUE(cached) << cache;
  run.shot("overview");
}

// What the fake "claude" prints: a reply in the tool's JSON form with
// `text` as the result.
std::string claude_reply(const std::string& text) {
  const nlohmann::json reply = {{"type", "result"},
                                {"subtype", "success"},
                                {"is_error", false},
                                {"result", text},
                                {"usage", {{"input_tokens", 1200}, {"output_tokens", 80}}},
                                {"modelUsage", {{kToolModel, nlohmann::json::object()}}}};
  return reply.dump() + "\n";
}

// The first AI job asks which agent does the work: the fake tool on the
// login shell's PATH is picked, tested and kept.
void set_up_ai(Journey& run) {
  ASSERT_TRUE(run.app->wait_item("ai-setup-card")) << "no AI set-up dialog";
  ASSERT_TRUE(run.app->wait_item("select", 60s)) << "the agents were not found";
  ASSERT_TRUE(run.app->click("select"));
  auto [listed, options] =
      run.app->wait_tree([](const ItemTree& t) { return any_shows(t.starting("select-option-"), "Claude"); });
  ASSERT_TRUE(listed) << options.describe();
  for (const TreeItem* option : options.starting("select-option-")) {
    if (option->shows("Claude")) {
      ASSERT_TRUE(run.app->click(option->name));
      break;
    }
  }
  auto [chosen, form] = run.app->wait_tree([](const ItemTree& t) {
    const auto go = t.find("ai-setup-go");
    return go && t.starting("select-option-").empty();
  });
  ASSERT_TRUE(chosen) << form.describe();
  // No model list for this agent: the model is typed.
  if (form.find("ai-model-input")) {
    ASSERT_TRUE(run.app->click("ai-model-input"));
    // Pressed straight after typing: the button tests the typed model.
    ASSERT_TRUE(run.app->type(kSetUpModel));
  }
  run.shot("ai-setup");
  ASSERT_TRUE(run.app->click("ai-setup-go"));
  auto [closed, after] = run.app->wait_tree([](const ItemTree& t) { return !t.find("ai-setup-card"); }, 60s);
  ASSERT_TRUE(closed) << after.describe();
}

// The name of the first visible item whose name ends with `tail`.
std::optional<std::string> ending(const ItemTree& tree, std::string_view tail) {
  for (const TreeItem* item : tree.starting("")) {
    if (item->name.ends_with(tail)) return item->name;
  }
  return std::nullopt;
}

// The journal's list rows, "day-0", "day-1", ...
std::vector<const TreeItem*> day_rows(const ItemTree& tree) {
  std::vector<const TreeItem*> rows = tree.starting("day-");
  std::erase_if(rows, [](const TreeItem* row) {
    return row->name.size() == 4 || !std::isdigit(static_cast<unsigned char>(row->name[4]));
  });
  return rows;
}

// The journal: today's page with the day's bill, a day report written by
// the fake agent tool and shown in its card.
void journal(Journey& run) {
  run.home.reply("", claude_reply("## 今天做了什么\n\n- 修好了 dialyzer 报的告警（E2E 日报）"));
  ASSERT_TRUE(run.app->key("ctrl+2"));
  auto [listed, days] = run.app->wait_tree([](const ItemTree& t) { return any_shows(day_rows(t), "今天"); }, 60s);
  ASSERT_TRUE(listed) << days.describe();
  for (const TreeItem* row : day_rows(days)) {
    if (row->shows("今天")) {
      ASSERT_TRUE(run.app->click(row->name));
      break;
    }
  }
  auto [shown, day] = run.app->wait_tree([](const ItemTree& t) {
    return t.find("journal-day") && ending(t, "-make") && any_shows(t.starting("bill-card-"), "Codex");
  });
  ASSERT_TRUE(shown) << day.describe();
  run.shot("journal-day");
  const std::string make = *ending(day, "-make");
  const std::string report = "md-" + make.substr(0, make.size() - 5);
  ASSERT_TRUE(run.app->click(make));
  set_up_ai(run);
  if (::testing::Test::HasFatalFailure()) return;
  auto [written, card] = run.app->wait_tree([&](const ItemTree& t) {
    const auto body = t.find(report);
    return body && body->second->shows("E2E 日报");
  }, 60s);
  ASSERT_TRUE(written) << card.describe();
  EXPECT_NE(run.home.tool_calls().find("-p --output-format json"), std::string::npos) << run.home.tool_calls();
  run.shot("journal-report");
}

// What `lumivore-cli ask` answers in the application's home: the answer,
// then a line "[n] title · agent · project · key" per source.
std::string cli_ask(const Journey& run, const std::string& question) {
  QProcess cli;
  cli.setProcessEnvironment(run.home.environment());
  cli.setWorkingDirectory(QString::fromStdString(run.home.home().string()));
  cli.start(QString::fromUtf8(LUMIVORE_CLI_PROGRAM), {QStringLiteral("ask"), QString::fromStdString(question)});
  if (!cli.waitForFinished(60000) || cli.exitCode() != 0) {
    return "failed: " + cli.readAllStandardError().toStdString();
  }
  return cli.readAllStandardOutput().toStdString();
}

std::string source_title(const ItemTree& tree, const std::string& row) {
  for (const TreeItem* title : tree.starting("src-title")) {
    const auto found = tree.find(row);
    if (found && title->y >= found->second->y && title->y < found->second->y + found->second->h) {
      return title->state.value("title", std::string());
    }
  }
  return {};
}

// The session the detail column opened shows `title`.
void expect_opened(Journey& run, const std::string& title, const std::string& shot) {
  auto [opened, detail] = run.app->wait_tree([&](const ItemTree& t) {
    const auto head = t.find("detail-title");
    return t.find("detail") && head && !texts_of(t, "detail-title").empty();
  });
  ASSERT_TRUE(opened) << detail.describe();
  const std::string shown = texts_of(detail, "detail-title");
  EXPECT_NE(shown.find(title.substr(0, std::min<std::size_t>(title.size(), 24))), std::string::npos)
      << "cited " << title << ", opened " << shown;
  run.shot(shot);
  close_session(run);
}

// Ask: while the fake tool is held the card runs; its answer comes with
// numbered citations, the cited sources and the footer; "复制" marks
// itself; a source row and a citation each open their session. The
// command line's answer over the same home and tool agrees.
void ask(Journey& run) {
  run.home.reply(lumivore_core::history::kPlanSystem, claude_reply(R"({"queries": ["dialyzer", "pi-mono", "codex"]})"));
  const std::string answer = "[1] 里修过 dialyzer 的告警，[2、3] 里又查过同类问题。";
  run.home.reply(lumivore_core::history::kAnswerSystem, claude_reply(answer));
  const std::string question = std::string("how was ") + kSearchWord + " fixed";
  ASSERT_TRUE(run.app->key("ctrl+3"));
  ASSERT_TRUE(run.app->wait_item("ask-input"));
  run.shot("ask-empty");
  ASSERT_TRUE(run.app->click("ask-input"));
  ASSERT_TRUE(run.app->type(question));
  run.home.hold_tool(true);
  ASSERT_TRUE(run.app->click("ask-go"));
  auto [running, card] = run.app->wait_tree([](const ItemTree& t) {
    const auto entry = t.find("answer-0");
    return entry && entry->second->shows("正在检索并回答");
  });
  run.shot("ask-running");
  run.home.hold_tool(false);
  ASSERT_TRUE(running) << card.describe();
  // The running line names the model the set-up kept.
  EXPECT_TRUE(card.find("answer-0")->second->shows(std::string(kSetUpModel) + " 正在检索并回答")) << card.describe();

  auto [answered, tree] = run.app->wait_tree([](const ItemTree& t) {
    return t.find("answer-md-0") && t.find("answer-footer-0") && t.find("src-0-3");
  }, 60s);
  ASSERT_TRUE(answered) << tree.describe();
  // The rendered answer links each cited number.
  const std::string rendered = texts_of(tree, "answer-md-0");
  for (const char* link : {"\"cite:1\"", "\"cite:2\"", "\"cite:3\""}) {
    EXPECT_NE(rendered.find(link), std::string::npos) << rendered;
  }
  const std::string footer = texts_of(tree, "answer-footer-0");
  EXPECT_TRUE(footer.starts_with("检索词：dialyzer")) << footer;
  EXPECT_NE(footer.find(" 个会话 · "), std::string::npos) << footer;
  EXPECT_TRUE(tree.find("answer-0")->second->shows(std::string(kToolModel) + " · ")) << tree.describe();
  // The sources in the pipeline's order, as the command line lists them.
  const std::string cli = cli_ask(run, question);
  EXPECT_TRUE(cli.starts_with(answer + "\n\n")) << cli;
  std::vector<std::string> titles;
  for (int n = 1; tree.find("src-0-" + std::to_string(n)); ++n) {
    titles.push_back(source_title(tree, "src-0-" + std::to_string(n)));
    EXPECT_NE(cli.find("[" + std::to_string(n) + "] " + titles.back() + " · "), std::string::npos)
        << titles.back() << "\n" << cli;
  }
  ASSERT_GE(titles.size(), 3u);
  for (std::size_t i = 1; i < titles.size(); ++i) {
    const auto above = tree.find("src-0-" + std::to_string(i));
    const auto below = tree.find("src-0-" + std::to_string(i + 1));
    EXPECT_LT(above->second->y, below->second->y);
  }
  run.shot("ask-answered");

  ASSERT_TRUE(run.app->click("copy-0"));
  auto [copied, marked] = run.app->wait_tree([](const ItemTree& t) {
    const auto copy = t.find("copy-0");
    return copy && copy->second->state.value("label", std::string()) == "已复制";
  }, 5s);
  EXPECT_TRUE(copied) << marked.describe();
  run.shot("ask-copied");
  // The mark clears by itself.
  auto [cleared, unmarked] = run.app->wait_tree([](const ItemTree& t) {
    const auto copy = t.find("copy-0");
    return copy && copy->second->state.value("label", std::string()) == "复制";
  }, 10s);
  EXPECT_TRUE(cleared) << unmarked.describe();

  ASSERT_TRUE(run.app->click("src-0-2"));
  expect_opened(run, titles[1], "ask-source-session");
  if (::testing::Test::HasFatalFailure()) return;
  ASSERT_TRUE(run.app->key("ctrl+3"));
  ASSERT_TRUE(run.app->wait_item("answer-md-0"));
  // The answer begins with its first citation.
  ASSERT_TRUE(run.app->click("answer-md-0", std::pair{8, 10}));
  expect_opened(run, titles[0], "ask-cited-session");
}

int source_row(const ItemTree& tree, std::string_view agent) {
  for (const TreeItem* row : tree.starting("source-")) {
    if (!row->texts.empty() && row->texts.front() == agent) return std::stoi(row->name.substr(7));
  }
  return -1;
}

// Settings: an agent switched off leaves the overview, the theme follows
// the desktop both ways, and launch at login writes its autostart entry.
void settings(Journey& run) {
  ASSERT_TRUE(run.app->key("ctrl+comma"));
  auto [shown, tree] = run.app->wait_tree([](const ItemTree& t) { return source_row(t, "Pi") >= 0; });
  ASSERT_TRUE(shown) << tree.describe();
  const std::string pi_switch = "include-switch-" + std::to_string(source_row(tree, "Pi"));
  auto [off, after] = run.app->click_until(pi_switch, [&](const ItemTree& t) {
    const auto item = t.find(pi_switch);
    return item && !item->second->flag("on");
  });
  ASSERT_TRUE(off) << after.describe();
  run.shot("settings-pi-off");

  ASSERT_TRUE(run.app->key("ctrl+4"));
  auto [left, overview] = run.app->wait_tree([](const ItemTree& t) {
    const auto agents = t.starting("ov-agent-");
    return !agents.empty() && !any_shows(agents, "Pi");
  });
  EXPECT_TRUE(left) << overview.describe();
  run.shot("overview-without-pi");

  ASSERT_TRUE(run.app->key("ctrl+comma"));
  ASSERT_TRUE(run.app->wait_item(pi_switch));
  auto [on, back] = run.app->click_until(pi_switch, [&](const ItemTree& t) {
    const auto item = t.find(pi_switch);
    return item && item->second->flag("on");
  });
  ASSERT_TRUE(on) << back.describe();

  const auto colour = [](const ItemTree& t) {
    const TreeWindow* window = t.window("main-window");
    return window ? window->color : std::string();
  };
  ASSERT_TRUE(run.app->tree());
  const std::string light = colour(*run.app->tree());
  run.services->set_dark(true);
  auto [dark, dark_tree] = run.app->wait_tree([&](const ItemTree& t) { return colour(t) != light; });
  EXPECT_TRUE(dark) << "the window kept " << light;
  run.shot("settings-dark");
  run.services->set_dark(false);
  auto [light_again, light_tree] = run.app->wait_tree([&](const ItemTree& t) { return colour(t) == light; });
  EXPECT_TRUE(light_again) << colour(light_tree);
  run.shot("settings-light");

  const fs::path autostart = run.home.config_dir() / "autostart";
  auto [written, _] = run.app->click_until("login", [&](const ItemTree&) {
    return fs::exists(autostart) && !fs::is_empty(autostart);
  });
  ASSERT_TRUE(written) << "no autostart entry in " << autostart;
  const fs::path entry = fs::directory_iterator(autostart)->path();
  EXPECT_EQ(entry.extension(), ".desktop");
  const std::string text = lumivore_core::testing::read_file(entry);
  EXPECT_TRUE(std::regex_search(text, std::regex("(^|\n)Exec=\"/[^\"]+\"( |\n|$)"))) << text;
  run.shot("settings-login-on");
  auto [removed, __] = run.app->click_until("login", [&](const ItemTree&) { return !fs::exists(entry); });
  EXPECT_TRUE(removed) << entry << " stayed";
}

// A line appended to a log while the window is open reaches the counts
// within the watcher's delay, without a restart, and the dashboard on
// show within moments of the index.
void live_append(Journey& run) {
  ASSERT_GT(run.today_tokens, 0);
  ASSERT_TRUE(run.app->key("ctrl+1"));
  ASSERT_TRUE(run.app->wait_item("dashboard"));
  const std::string line =
      R"({"parentUuid":"b090634d-e9df-493c-80f4-6770c4b17eea","isSidechain":false,"userType":"external",)"
      R"("cwd":"/home/USER/projects/spotter-worktrees/spotter-dov","sessionId":"4d5611e5-241a-462a-8d15-5122611a9569",)"
      R"("version":"2.1.39","gitBranch":"spotter-dov","message":{"model":"claude-opus-4-6","id":"msg_e2e_appended",)"
      R"("type":"message","role":"assistant","content":[{"type":"text","text":"Appended while the window is open."}],)"
      R"("stop_reason":"end_turn","stop_sequence":null,"usage":{"input_tokens":120000,"cache_creation_input_tokens":0,)"
      R"("cache_read_input_tokens":0,"output_tokens":30000}},"requestId":"req_e2e_appended","type":"assistant",)"
      R"("uuid":"e2e00000-0000-4000-8000-000000000001","timestamp":"2026-05-11T11:48:00.000Z"})";
  lumivore_core::testing::append_file(run.home.claude_log(), line + "\n");
  const double before = run.today_tokens;
  auto tooltip = wait_tooltip(*run.services, [before](const QString& t) { return tokens_in(t).value_or(0) > before; }, 30s);
  ASSERT_TRUE(tooltip && tokens_in(*tooltip).value_or(0) > before) << (tooltip ? tooltip->toStdString() : "no tooltip");
  run.today_tokens = *tokens_in(*tooltip);
  // The dashboard follows the store's notification, not its 15 s clock.
  auto [shown, tree] = run.app->wait_tree(
      [&](const ItemTree& t) { return dashboard_tokens(t).value_or(0) > before; }, 3s);
  EXPECT_TRUE(shown) << tree.describe();
  run.shot("dashboard-after-append");
}

// Quitting from the tray ends every child and leaves a sound index; the
// next start opens where this one left off; a second launch hands over.
void quit_and_restart(Journey& run) {
  ASSERT_TRUE(click_quit(*run.services)) << menu_labels(*run.services);
  const auto code = run.app->wait_exit(30s);
  ASSERT_TRUE(code) << "the application did not end";
  EXPECT_EQ(*code, 0);
  std::vector<int> left;
  for (int i = 0; i < 50; ++i) {
    left = children_except({run.desktop->x_pid(), run.desktop->bus_pid()});
    if (left.empty()) break;
    std::this_thread::sleep_for(100ms);
  }
  EXPECT_TRUE(left.empty()) << left.size() << " processes outlived the application";
  EXPECT_EQ(integrity_of(run.home.index()), "ok");
  const fs::path prefs = run.home.data_dir() / "ui.json";
  const std::string kept = fs::exists(prefs) ? lumivore_core::testing::read_file(prefs) : "";

  const int items_before = static_cast<int>(run.services->items().size());
  ASSERT_TRUE(run.start_app());
  auto [opened, tree] = run.app->wait_tree([](const ItemTree& t) { return t.window("main-window") != nullptr; }, 90s);
  ASSERT_TRUE(opened) << tree.describe();
  EXPECT_FALSE(tree.find("onboarding")) << "the guide came back";
  if (!run.overview_headline.empty()) {
    ASSERT_TRUE(run.app->key("ctrl+4"));
    auto [same, ov] = run.app->wait_tree([&](const ItemTree& t) {
      const auto page = t.find("overview-page");
      return page && !page->second->texts.empty() && page->second->texts.front() == run.overview_headline;
    });
    EXPECT_TRUE(same) << "expected " << run.overview_headline << "\n" << ov.describe();
  }
  if (!kept.empty()) {
    EXPECT_EQ(lumivore_core::testing::read_file(prefs), kept);
  }
  run.shot("second-start");
  ASSERT_TRUE(run.app->wait_item("ov-heatmap", 60s));
  std::this_thread::sleep_for(1s);
  run.shot("second-start-settled");

  // A second launch asks the running one to show its window and ends.
  auto second = AppProcess::start(LUMIVORE_APP_PROGRAM, run.home, *run.desktop, run.desktop->bus_address(),
                                  run.shots / "app.log");
  ASSERT_TRUE(second);
  const auto handed = (*second)->wait_exit(60s);
  ASSERT_TRUE(handed) << "the second launch kept running";
  EXPECT_EQ(*handed, 0);
  EXPECT_TRUE(run.app->running());
  ASSERT_TRUE(run.app->wait_item("window-keys"));

  const auto deadline = std::chrono::steady_clock::now() + 60s;
  while (static_cast<int>(run.services->items().size()) <= items_before && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(200ms);
  }
  ASSERT_TRUE(click_quit(*run.services)) << menu_labels(*run.services);
  const auto last = run.app->wait_exit(30s);
  ASSERT_TRUE(last);
  EXPECT_EQ(*last, 0);
}

// A journey that begins after the guide: the home holds what finishing it
// leaves (the settings file says it ran, nothing else changed), so the
// application opens its main window on the first start.
void past_the_guide(Journey& run) {
  fs::create_directories(run.home.data_dir());
  lumivore_core::testing::write_file(run.home.data_dir() / "settings.json", "{\"onboarded\": true}\n");
  ASSERT_TRUE(run.start_app());
  auto [opened, tree] = run.app->wait_tree([](const ItemTree& t) { return t.window("main-window") != nullptr; }, 90s);
  ASSERT_TRUE(opened) << tree.describe();
  EXPECT_FALSE(tree.find("onboarding")) << "the guide came after it ran";
}

struct Step {
  const char* name;
  void (*run)(Journey&);
};

// The order a person goes in; the numbers follow the test plan. Each
// journey keeps the plan's order; a step that needs an earlier one's
// result (the tray's total, the overview's headline, the AI set-up) runs
// after it in the same journey.
constexpr Step kFirstStart[] = {
    {"1 first start with the guide", first_start_guide},
    {"2 the tray item", tray_item},
    {"3 the dashboard", dashboard},
    {"5 the overview and its cache", overview},
    {"9 a line appended while open", live_append},
    {"10 quit, restart, hand over", quit_and_restart},
};
constexpr Step kWorkbench[] = {
    {"after the guide", past_the_guide},
    {"4 the workbench", workbench},
};
constexpr Step kReports[] = {
    {"after the guide", past_the_guide},
    {"6 the journal's day report", journal},
    {"7 ask, with citations", ask},
};
constexpr Step kSettings[] = {
    {"after the guide", past_the_guide},
    {"8 settings", settings},
};

// One journey on a desktop and bus of its own, its shots in `name`.
void run_journey(const std::string& name, std::span<const Step> steps) {
  ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  Journey run;
  run.shots /= name;
  fs::remove_all(run.shots);
  fs::create_directories(run.shots);
  auto desktop = Desktop::start();
  ASSERT_TRUE(desktop) << desktop.error().to_string();
  run.desktop = std::move(desktop).value();
  run.services = SessionServices::start(run.desktop->bus_address());
  ASSERT_TRUE(run.services) << "the session bus refused the panel's names";
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.run(run);
    if (::testing::Test::HasFatalFailure()) {
      run.shot("failed");
      break;
    }
  }
}

// The test runner runs one process per journey (e2e/CMakeLists.txt shards
// the program by test): a journey per test.
TEST(DesktopEndToEnd, FirstStart) { run_journey("first-start", kFirstStart); }
TEST(DesktopEndToEnd, Workbench) { run_journey("workbench", kWorkbench); }
TEST(DesktopEndToEnd, Reports) { run_journey("reports", kReports); }
TEST(DesktopEndToEnd, Settings) { run_journey("settings", kSettings); }

}  // namespace
}  // namespace lumivore::e2e

// Read by the leak checker of a sanitized build, in this process only (the
// programs under test keep the shared list). Now and then a bus or process
// record of Qt's own is still queued when this harness exits; Qt has no frame
// pointers, so its stack ends inside QtCore with nothing of ours to tell it by.
extern "C" const char* __lsan_default_suppressions() { return "leak:libQt6Core.so\n"; }

int main(int argc, char** argv) {
  // The bus connections need the application object; nothing here draws.
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
