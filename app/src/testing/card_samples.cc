/*
 * Reads the newest sessions of a data directory's index on a job and keeps them twice: one sample
 * per session and one summed sample per agent. The constructor hands read to run_job. Its callback
 * then stores both lists, adds the per-agent figures into the totals and signals loaded. Every
 * accessor reads only these lists and totals, so each answers with empty or zero values until
 * then.
 */
#include "testing/card_samples.h"

#include <cmath>
#include <map>
#include <string>

#include "format/numbers.h"
#include "index/reader.h"
#include "jobs/run_job.h"

namespace lumivore::testing {
namespace {

using lumivore_core::model::Agent;

// The session limit passed to the index, so the gallery shows at most eight sessions.
constexpr std::int64_t kSessions = 8;

QString q(const std::string& text) { return QString::fromStdString(text); }

CardSample sample_of(const lumivore_core::model::SessionInfo& info, const lumivore_core::index::SessionUsage& usage) {
  CardSample s;
  s.title = q(info.title);
  s.agent = static_cast<int>(info.agent.ordinal());
  s.agent_name = q(std::string(info.agent.display_name()));
  s.tokens = static_cast<double>(usage.tokens);
  s.cost = usage.cost;
  s.tokens_text = q(ui::format_count(usage.tokens));
  s.cost_text = q(ui::format_usd(usage.cost));
  s.sessions = 1;
  return s;
}

}  // namespace

CardSamples::CardSamples(const std::filesystem::path& data_dir, QObject* parent) : QObject(parent) {
  jobs::run_job(
      this, [data_dir] { return read(data_dir); },
      [this](lumivore_core::Result<Loaded> result) {
        // Set before the failure check, so the gallery stops waiting even when the job fails; it
        // then shows empty lists.
        ready_ = true;
        if (!result) {
          Q_EMIT loaded();
          return;
        }
        sessions_ = std::move(result->sessions);
        agents_ = std::move(result->agents);
        for (const CardSample& a : agents_) {
          total_tokens_ += a.tokens;
          total_cost_ += a.cost;
        }
        Q_EMIT loaded();
      });
}

CardSamples::Loaded CardSamples::read(const std::filesystem::path& data_dir) {
  Loaded loaded;
  const std::filesystem::path index = data_dir / "index.db";
  std::error_code ec;
  // Each early return gives empty lists rather than an error, so a missing index, a failed query
  // and missing usage all look like a directory without sessions.
  if (!std::filesystem::exists(index, ec)) return loaded;
  auto db = lumivore_core::index::Reader::open(index);
  if (!db) return loaded;
  lumivore_core::index::SessionFilter filter;
  filter.limit = kSessions;
  auto sessions = db->sessions(filter);
  if (!sessions) return loaded;
  std::vector<std::string> keys;
  for (const auto& s : *sessions) keys.push_back(s.key);
  auto usage = db->session_usage(keys, true);
  if (!usage) return loaded;

  std::map<int, CardSample> by_agent;
  double total_cost = 0;
  for (const auto& info : *sessions) {
    const auto found = usage->find(info.key);
    const CardSample s = sample_of(info, found == usage->end() ? lumivore_core::index::SessionUsage{} : found->second);
    loaded.sessions.push_back(s);
    // The first session of an agent seeds its sum with only the agent and its name; each session
    // then adds its tokens, its cost and one session. The map keeps the agent rows in
    // agent-ordinal order.
    CardSample& sum = by_agent.try_emplace(s.agent, CardSample{.agent = s.agent, .agent_name = s.agent_name})
                          .first->second;
    sum.tokens += s.tokens;
    sum.cost += s.cost;
    sum.sessions += 1;
    total_cost += s.cost;
  }
  for (auto& [agent, sum] : by_agent) {
    sum.tokens_text = q(ui::format_count(static_cast<std::int64_t>(sum.tokens)));
    sum.cost_text = q(ui::format_usd(sum.cost));
    // The row's share of the summed cost, rounded to a whole percent: agents costing 3 and 1 show
    // "75%" and "25%". With no cost at all, every row shows "0%".
    const double share = total_cost > 0 ? sum.cost / total_cost * 100 : 0;
    sum.share_text = QString::number(std::lround(share)) + QStringLiteral("%");
    loaded.agents.push_back(std::move(sum));
  }
  return loaded;
}

QString CardSamples::total_tokens_text() const { return q(ui::format_count(static_cast<std::int64_t>(total_tokens_))); }
QString CardSamples::total_cost_text() const { return q(ui::format_usd(total_cost_)); }
QString CardSamples::session_count_text() const { return q(ui::format_thousands(session_count())); }

// Starts at 0 and moves only on strictly more tokens, so ties keep the earlier session.
int CardSamples::busiest() const {
  int best = 0;
  for (int i = 1; i < session_count(); ++i) {
    if (session(i).tokens > session(best).tokens) best = i;
  }
  return best;
}

QList<double> CardSamples::agent_costs() const {
  QList<double> costs;
  for (const CardSample& a : agents_) costs.push_back(a.cost);
  return costs;
}

const CardSample& CardSamples::session(int i) const {
  // Any out-of-range index, including every index before loading, gets this empty sample instead
  // of a read past the vector.
  static const CardSample kNone;
  return i >= 0 && i < session_count() ? sessions_[static_cast<std::size_t>(i)] : kNone;
}

const CardSample& CardSamples::agent_row(int i) const {
  static const CardSample kNone;
  return i >= 0 && i < agent_count() ? agents_[static_cast<std::size_t>(i)] : kNone;
}

}  // namespace lumivore::testing
