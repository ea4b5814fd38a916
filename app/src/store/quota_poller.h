// The "quotas" thread: per source a due time; at each pass the sources
// whose time has come are looked at, fetched when their rule says so, and
// the outcome published in the shared record.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <variant>

#include "base/error.h"
#include "model/agent.h"
#include "model/model.h"
#include "quota/claude.h"
#include "store/channel.h"
#include "store/loop_clock.h"
#include "store/shared.h"

namespace lumivore::shell {

struct QuotaTiming {
  std::chrono::milliseconds claude_first{5000};  // after start
  std::chrono::milliseconds codex_first{6000};
  std::chrono::milliseconds grok_first{8000};
  std::chrono::milliseconds unread{60000};       // a source not read, or Claude not yet due
  std::chrono::milliseconds after_look{300000};  // after a look, fetched or not
  std::chrono::milliseconds renew_gap{1800000};  // between login renewals
};

struct QuotaReaders {
  std::function<lumivore_core::Result<lumivore_core::model::Quota>()> codex;
  std::function<lumivore_core::Result<lumivore_core::model::Quota>()> grok;
  std::function<std::variant<lumivore_core::quota::claude::Reading, lumivore_core::quota::claude::FetchError>()>
      claude;
  std::function<lumivore_core::Result<void>()> refresh_login;
  std::function<lumivore_core::Result<void>(const lumivore_core::quota::claude::Reading&)> record;
  // The agent's newest call in the index, epoch ms; 0 when unknown.
  std::function<std::int64_t(lumivore_core::model::Agent)> last_usage_ts;
  // One line for standard error, without its newline.
  std::function<void(const std::string&)> log;
};

// The vendors' readers and claude-quota.jsonl; the last use and the log
// line are the caller's.
QuotaReaders network_quota_readers(std::function<std::int64_t(lumivore_core::model::Agent)> last_usage_ts);

class QuotaPoller {
 public:
  // Reads which sources the settings read; the first looks are due a few
  // seconds after `start`.
  QuotaPoller(store::Shared& shared, QuotaReaders readers, QuotaTiming timing, Instant start);

  // The earliest due time of the three sources.
  Instant next_due() const;
  // Looks at every source whose time has come.
  void pass(Instant now, std::int64_t now_ms);

  Instant codex_due() const { return codex_due_; }
  Instant grok_due() const { return grok_due_; }
  Instant claude_due() const { return claude_due_; }

 private:
  struct Flags {
    bool codex = false;
    bool claude = false;
    bool grok = false;
  };
  Flags read_flags(bool* auto_renew) const;
  void codex_step(Instant now, std::int64_t now_ms, bool reads);
  void grok_step(Instant now, std::int64_t now_ms, bool reads);
  void claude_step(Instant now, std::int64_t now_ms, bool reads, bool auto_renew);

  store::Shared& shared_;
  QuotaReaders readers_;
  QuotaTiming timing_;
  Flags flags_;
  Instant codex_due_;
  Instant grok_due_;
  Instant claude_due_;
  std::optional<Instant> last_renewal_;
};

// Never returns unless `stop` is requested (tests only); a wake-up starts a
// pass at once, a closed channel leaves only the due times.
void quota_loop(QuotaPoller& poller, Receiver<Wake>& wake, const LoopClock& clock = {}, std::stop_token stop = {});

}  // namespace lumivore::shell
