#include "commands/backfill.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "analysis/days.h"
#include "analysis/store.h"
#include "index/reader.h"
#include "engine/runner.h"
#include "commands/review.h"
#include "model/settings.h"
#include "base/redact.h"
#include "base/timefmt.h"

namespace lumivore_cli {

using lumivore_core::Result;
using lumivore_core::fail;
namespace analysis = lumivore_core::analysis;
namespace index = lumivore_core::index;
namespace engine = lumivore_core::engine;
using analysis::Date;

namespace {

constexpr std::size_t kDefaultJobs = 6;
constexpr std::size_t kMaxJobs = 16;
constexpr std::int64_t kMaxSessions = 100000;

struct Kind {
  const char* label;
  std::vector<ReviewJob> jobs;
};

// The jobs of one kind, taken one at a time, first in first out.
class Queue {
 public:
  explicit Queue(std::vector<ReviewJob> jobs) {
    for (std::size_t i = 0; i < jobs.size(); ++i) items_.emplace_back(i, std::move(jobs[i]));
  }
  std::optional<std::pair<std::size_t, ReviewJob>> take() {
    std::lock_guard lock(mutex_);
    if (items_.empty()) return std::nullopt;
    auto front = std::move(items_.front());
    items_.pop_front();
    return front;
  }
  std::size_t left() {
    std::lock_guard lock(mutex_);
    return items_.size();
  }

 private:
  std::mutex mutex_;
  std::deque<std::pair<std::size_t, ReviewJob>> items_;
};

struct Counters {
  std::atomic<std::uint64_t> input{0};
  std::atomic<std::uint64_t> output{0};
  std::atomic<std::uint64_t> failed{0};
};

struct WorkerContext {
  std::string primary_model;
  engine::AiRunner runner;
  std::filesystem::path index_path;
  Queue* queue;
  Counters* counters;
  std::size_t total;
  const OpenWorker* open;
};

// One whole line, written and flushed at once so that workers' lines never
// mix.
void print_line(std::FILE* out, const std::string& line) {
  flockfile(out);
  fwrite_unlocked(line.data(), 1, line.size(), out);
  fflush_unlocked(out);
  funlockfile(out);
}

std::string one_line(std::string text) {
  std::replace(text.begin(), text.end(), '\n', ' ');
  return text;
}

Result<engine::RunnerReply> produce(WorkerContext& ctx, const ReviewJob& job, const std::string& id, index::Reader& index,
                                    analysis::AnalysisStore& store) {
  LV_TRY(const ReviewPrompt prompt, review_prompt(job, index, store));
  LV_TRY(engine::RunnerReply reply, ctx.runner.run(prompt.system, prompt.prompt));
  std::string label = reply.model;
  if (reply.fallback_note) label = reply.model + "（首选 " + ctx.primary_model + " 不可用，已改用）";
  // Workers write at the same time; the store's busy time-out serialises them.
  LV_CHECK(store.put(analysis::Analysis{id, lumivore_core::timefmt::now_ms(), std::move(label), reply.input_tokens,
                                        reply.output_tokens, prompt.basis, reply.text}));
  return reply;
}

void backfill_worker(WorkerContext ctx) {
  Result<WorkerConnections> conns = (*ctx.open)(ctx.index_path);
  if (!conns) {
    print_line(stderr, "worker cannot open its connections: " + one_line(conns.error().to_string()) + "\n");
    return;
  }
  while (std::optional<std::pair<std::size_t, ReviewJob>> next = ctx.queue->take()) {
    const auto& [position, job] = *next;
    const std::string id = review_id(job);
    const auto start = std::chrono::steady_clock::now();
    Result<engine::RunnerReply> reply = produce(ctx, job, id, conns->index, conns->store);
    char head[64];
    std::snprintf(head, sizeof head, "%zu/%zu ", position + 1, ctx.total);
    if (reply) {
      ctx.counters->input += static_cast<std::uint64_t>(reply->input_tokens);
      ctx.counters->output += static_cast<std::uint64_t>(reply->output_tokens);
      const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      char tail[96];
      std::snprintf(tail, sizeof tail, " · %" PRId64 "+%" PRId64 " · %.0fs\n", reply->input_tokens,
                    reply->output_tokens, secs);
      print_line(stdout, "ok " + std::string(head) + id + " · " + reply->model +
                             (reply->fallback_note ? " (fallback)" : "") + tail);
    } else {
      ++ctx.counters->failed;
      print_line(stdout, "fail " + std::string(head) + id + " · " + one_line(reply.error().to_string()) + "\n");
    }
  }
}

// A review counts when it was stored by the primary's model, as the tool
// names it in its answers.
bool has_review(analysis::AnalysisStore& store, const ReviewJob& job, std::string_view primary_model) {
  auto stored = store.get(review_id(job));
  if (!stored || !*stored) return false;
  return primary_model.empty() || (*stored)->model.find(primary_model) != std::string::npos;
}

// Past active days, ascending, and the Mondays of past weeks among them.
Result<std::pair<std::vector<Date>, std::vector<Date>>> past_days_and_weeks(index::Reader& index) {
  const Date today = analysis::local_date(lumivore_core::timefmt::now_ms());
  LV_TRY(const std::vector<index::DayRow> rows, index.active_days(0));
  std::vector<Date> days;
  for (const index::DayRow& row : rows) {
    Result<Date> date = analysis::parse_date(row.day);
    if (date && std::chrono::sys_days(*date) < std::chrono::sys_days(today)) days.push_back(*date);
  }
  std::sort(days.begin(), days.end());
  const Date this_week = analysis::week_start(today);
  std::vector<Date> weeks;
  for (const Date d : days) {
    const Date monday = analysis::week_start(d);
    if (std::chrono::sys_days(monday) >= std::chrono::sys_days(this_week)) continue;
    if (weeks.empty() || weeks.back() != monday) weeks.push_back(monday);
  }
  return std::pair(std::move(days), std::move(weeks));
}

}  // namespace

Result<WorkerConnections> open_worker_connections(const std::filesystem::path& index_path) {
  LV_TRY(index::Reader index, index::Reader::open(index_path));
  LV_TRY(analysis::AnalysisStore store, analysis::AnalysisStore::open(analysis::AnalysisStore::default_path()));
  return WorkerConnections{std::move(index), std::move(store)};
}

namespace {

// The prompts of the jobs, redacted as the tool would be sent them, one
// after another under a header naming the review; nothing is run or stored.
std::size_t print_prompts(const std::vector<ReviewJob>& jobs, WorkerConnections& conns) {
  std::size_t failed = 0;
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    const std::string id = review_id(jobs[i]);
    Result<ReviewPrompt> prompt = review_prompt(jobs[i], conns.index, conns.store);
    if (!prompt) {
      ++failed;
      print_line(stdout, "fail " + std::to_string(i + 1) + "/" + std::to_string(jobs.size()) + " " + id + " · " +
                             one_line(prompt.error().to_string()) + "\n");
      continue;
    }
    print_line(stdout, "==> " + id + " <==\n" + lumivore_core::redact::redact(std::move(prompt->prompt)) + "\n\n");
  }
  return failed;
}

}  // namespace

Result<void> backfill(const std::filesystem::path& index_path, const BackfillOptions& options,
                      const OpenWorker& open_worker) {
  const std::size_t jobs = options.jobs;
  const bool force = options.force;
  const std::optional<std::string>& only = options.only;
  // "--prompt" needs no AI choice; without one, a review counts as missing
  // only when none is stored.
  Result<engine::AiRunner> runner = engine::AiRunner::from_settings(lumivore_core::settings::Settings::load());
  if (!runner && !options.prompt_only) return fail(std::move(runner).error());
  const std::string primary_model = runner ? runner->primary.model : std::string();
  const std::string_view reported_model =
      runner ? runner->primary.engine->reported_model(primary_model) : std::string_view();
  LV_TRY(WorkerConnections own, open_worker_connections(index_path));
  index::Reader& index = own.index;
  analysis::AnalysisStore& store = own.store;

  LV_TRY(auto days_weeks, past_days_and_weeks(index));
  index::SessionFilter filter;
  filter.limit = kMaxSessions;
  LV_TRY(const std::vector<lumivore_core::model::SessionInfo> sessions, index.sessions(filter));

  const auto selected = [&](std::string_view name) { return !only || *only == name; };
  std::vector<Kind> kinds;
  if (selected("day")) {
    Kind k{"daily reports", {}};
    for (const Date d : days_weeks.first) k.jobs.push_back(ReviewJob::day(d));
    kinds.push_back(std::move(k));
  }
  if (selected("week")) {
    Kind k{"weekly reports", {}};
    for (const Date d : days_weeks.second) k.jobs.push_back(ReviewJob::week(d));
    kinds.push_back(std::move(k));
  }
  if (selected("session")) {
    Kind k{"session reviews", {}};
    for (const auto& s : sessions) {
      if (s.user_msgs >= 1) k.jobs.push_back(ReviewJob::session(s.key));
    }
    kinds.push_back(std::move(k));
  }

  if (!options.prompt_only) std::fprintf(stderr, "%s, %zu at a time\n", runner->describe().c_str(), jobs);
  Counters counters;
  std::size_t undone = 0;
  for (Kind& kind : kinds) {
    std::vector<ReviewJob> missing;
    for (ReviewJob& job : kind.jobs) {
      if (force || !has_review(store, job, reported_model)) missing.push_back(std::move(job));
    }
    std::fprintf(stderr, "== %s: %zu to generate\n", kind.label, missing.size());
    if (options.prompt_only) {
      counters.failed += print_prompts(missing, own);
      continue;
    }
    const std::size_t total = missing.size();
    Queue queue(std::move(missing));
    {
      std::vector<std::jthread> workers;
      workers.reserve(jobs);
      for (std::size_t i = 0; i < jobs; ++i) {
        workers.emplace_back(backfill_worker, WorkerContext{primary_model, *runner, index_path, &queue, &counters,
                                                            total, &open_worker});
      }
    }
    // Jobs are left only when no worker could open its connections.
    undone += queue.left();
    char line[160];
    std::snprintf(line, sizeof line, "done %s · tokens so far in %" PRIu64 " / out %" PRIu64 "\n", kind.label,
                  counters.input.load(), counters.output.load());
    print_line(stdout, line);
  }
  if (!kinds.empty() && !options.prompt_only) {
    print_line(stdout, "failed jobs: " + std::to_string(counters.failed.load()) + "\n");
  }
  if (undone > 0) return fail("no worker could run: " + std::to_string(undone) + " reviews left undone");
  if (counters.failed > 0) return fail(std::to_string(counters.failed.load()) + " reviews failed");
  return {};
}

Result<void> backfill_command(const Invocation& inv) {
  BackfillOptions options;
  LV_TRY(const std::size_t jobs, usize_option(inv.args, "--jobs", kDefaultJobs));
  options.jobs = std::clamp<std::size_t>(jobs, 1, kMaxJobs);
  options.force = has_flag(inv.args, "--force");
  LV_TRY(options.only, option_arg(inv.args, "--only"));
  if (options.only && *options.only != "day" && *options.only != "week" && *options.only != "session") {
    return fail("invalid --only value \"" + *options.only + "\": one of day, week, session");
  }
  options.prompt_only = has_flag(inv.args, "--prompt");
  return backfill(inv.index_path, options);
}

}  // namespace lumivore_cli
