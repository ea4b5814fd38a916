// Test helper for the analyses: a temporary index (TZ UTC, its own data and
// temporary directories) filled by a small builder of sessions, messages,
// calls and quota readings.
#pragma once

#include <gtest/gtest.h>
#include <time.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/ai_scratch.h"
#include "analysis/days.h"
#include "testing/test_index.h"
#include "testing/session_delta.h"
#include "testing/temp_env.h"
#include "base/timefmt.h"

namespace lumivore_core::analysis::testing {

inline Date date(int y, unsigned m, unsigned d) {
  return Date{std::chrono::year(y), std::chrono::month(m), std::chrono::day(d)};
}

// An epoch-ms time of a UTC date and clock time.
inline std::int64_t at(Date d, int hour, int minute = 0, int second = 0) {
  // The day count since the epoch is turned into milliseconds; date(1970, 1, 2) at hour 3 gives
  // 86400000 + 10800000 = 97200000.
  return std::chrono::sys_days(d).time_since_epoch().count() * 86400000LL + hour * 3600000LL + minute * 60000LL +
         second * 1000LL;
}

using Tokens = lumivore_core::testing::CallTokens;

class AnalysisIndex : public ::testing::Test {
 protected:
  AnalysisIndex() {
    // The environment is set before the index opens, so its paths fall inside dir_; the QW_
    // variables are unset so values from the outer environment cannot reach the test, and tzset
    // makes TZ=UTC apply to local-time conversions.
    env_.emplace()
        .set("TZ", "UTC")
        .set("LUMIVORE_HOME", (dir_ / "home").string())
        .set("LUMIVORE_DATA_DIR", (dir_ / "data").string())
        .set("LUMIVORE_DB", (dir_ / "data" / "index.db").string())
        .set("TMPDIR", (dir_ / "tmp").string())
        .unset("QW_DB")
        .unset("QW_DATA_DIR")
        .unset("QW_HOME");
    ::tzset();
    // TMPDIR names this directory, so it must exist before anything writes temporary files there.
    std::filesystem::create_directories(dir_ / "tmp");
    index_.emplace(dir_ / "data" / "index.db");
  }
  ~AnalysisIndex() override {
    // The index is closed before the environment is restored; tzset then applies the previous TZ
    // again.
    index_.reset();
    env_.reset();
    ::tzset();
  }

  // The queries' connection; the rows are written through the writer.
  index::Reader& db() { return index_->reader(); }
  index::Writer& writer() { return index_->writer(); }
  std::filesystem::path data_dir() const { return dir_ / "data"; }
  std::string scratch() const { return ai_scratch::dir().string(); }

  // A session; the returned index names it in the calls below.
  std::size_t session(model::Agent agent, std::string key, std::string project, std::string title = "",
                      std::optional<std::string> parent = std::nullopt,
                      model::SessionKind kind = model::SessionKind::Main) {
    model::FileDelta d;
    d.agent = agent;
    d.path = "/logs/" + key + ".jsonl";
    d.native_id = std::string(model::native_id_of(key));
    d.key = std::move(key);
    // A given parent always makes the session a subagent, overriding `kind`.
    d.kind = parent ? model::SessionKind::Subagent : kind;
    d.parent_key = std::move(parent);
    d.project_path = std::move(project);
    if (!title.empty()) d.custom_title = std::move(title);
    d.full_replace = true;
    batch_.push_back(std::move(d));
    // The returned index points into batch_ and is valid only until write() clears it.
    return batch_.size() - 1;
  }

  void msg(std::size_t s, model::MsgKind kind, std::optional<std::int64_t> ts, std::string text = "text",
           std::optional<std::string> name = std::nullopt, bool is_error = false) {
    model::FileDelta& d = batch_[s];
    model::MsgRow m;
    m.kind = kind;
    m.ts = ts;
    m.text = std::move(text);
    m.name = std::move(name);
    m.is_error = is_error;
    // The offset is the message's position within its session, so the rows keep the order of the
    // calls; timed messages widen created_at and updated_at, so times 5 and then 3 leave 3 and 5.
    m.offset = static_cast<std::int64_t>(d.messages.size());
    if (kind == model::MsgKind::User) ++d.user_msgs;
    if (kind == model::MsgKind::Assistant) ++d.assistant_msgs;
    if (ts) {
      d.created_at = std::min(d.created_at.value_or(*ts), *ts);
      d.updated_at = std::max(d.updated_at.value_or(*ts), *ts);
    }
    d.messages.push_back(std::move(m));
  }

  void use(std::size_t s, std::int64_t ts, std::string model, Tokens t, std::string effort = "") {
    // calls_ is never reset, so call ids u1, u2 and so on stay unique across every session in the
    // fixture.
    lumivore_core::testing::add_call(batch_[s], "u" + std::to_string(++calls_), ts, std::move(model), t,
                                     std::move(effort));
  }

  void codex_reading(std::size_t s, std::int64_t ts, double used, std::int64_t resets_at) {
    model::Quota q;
    q.agent = model::Agent::Codex;
    q.ts = ts;
    q.used_percent = used;
    q.window_minutes = 10080;
    q.resets_at = resets_at;
    batch_[s].quota_samples.push_back(q);
  }

  void write() {
    // All pending deltas are applied in one batch; if the apply fails, the assertion returns
    // before batch_ is cleared.
    auto r = writer().apply(batch_);
    ASSERT_TRUE(r) << r.error().to_string();
    batch_.clear();
  }

  lumivore_core::testing::TempDir dir_;
  std::optional<lumivore_core::testing::ScopedEnv> env_;
  std::optional<lumivore_core::testing::TestIndex> index_;
  std::vector<model::FileDelta> batch_;
  int calls_ = 0;
};

}  // namespace lumivore_core::analysis::testing
