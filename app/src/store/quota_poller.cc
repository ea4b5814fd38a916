/*
 * Decides, per quota source, when to look and whether to fetch, and publishes the outcome into
 * store::Shared. quota_loop waits for the earliest due time or a wake-up, then calls pass. pass
 * rereads the settings, pulls a newly enabled source's due time to now, and runs each step whose
 * time has come. Each step sets its next due time before fetching. Codex and Grok keep one quota
 * and a failure flag, while Claude appends readings, keeps a status and may try a login refresh.
 * Views learn of changes through shared_.bump.
 */
#include "store/quota_poller.h"

#include <algorithm>
#include <iostream>
#include <utility>

#include "quota/codex.h"
#include "quota/grok.h"
#include "store/quota_rules.h"

namespace lumivore::shell {

using lumivore_core::model::Agent;
using lumivore_core::model::Quota;
namespace claude_quota = lumivore_core::quota::claude;

// Builds the readers that call the vendors and claude-quota.jsonl, with log writing each line plus
// a newline to standard error.
QuotaReaders network_quota_readers(std::function<std::int64_t(Agent)> last_usage_ts) {
  QuotaReaders readers;
  readers.codex = [] { return lumivore_core::quota::codex::fetch(); };
  readers.grok = [] { return lumivore_core::quota::grok::fetch(); };
  readers.claude = [] { return claude_quota::fetch(); };
  readers.refresh_login = [] { return claude_quota::refresh_login(); };
  readers.record = [](const claude_quota::Reading& reading) { return claude_quota::record(reading); };
  readers.last_usage_ts = std::move(last_usage_ts);
  readers.log = [](const std::string& line) { std::cerr << line << '\n'; };
  return readers;
}

// With the default timing the first looks come 5 s (Claude), 6 s (Codex) and 8 s (Grok) after
// start. flags_ is read here so that a source already enabled at start does not count as newly
// switched on in the first pass.
QuotaPoller::QuotaPoller(store::Shared& shared, QuotaReaders readers, QuotaTiming timing, Instant start)
    : shared_(shared),
      readers_(std::move(readers)),
      timing_(timing),
      codex_due_(start + timing.codex_first),
      grok_due_(start + timing.grok_first),
      claude_due_(start + timing.claude_first) {
  flags_ = read_flags(nullptr);
}

Instant QuotaPoller::next_due() const { return std::min({codex_due_, grok_due_, claude_due_}); }

// The flags and auto_renew come from the same settings read, so they agree with each other.
QuotaPoller::Flags QuotaPoller::read_flags(bool* auto_renew) const {
  return shared_.settings.read([&](const lumivore_core::settings::Settings& s) {
    if (auto_renew != nullptr) *auto_renew = s.claude_auto_renew;
    return Flags{s.reads_quota(Agent::Codex), s.reads_quota(Agent::Claude), s.reads_quota(Agent::Grok)};
  });
}

// The new flags are compared with the previous pass before flags_ is overwritten. A source
// switched from off to on is due now and runs in this same pass, while one switched off only
// reschedules itself.
void QuotaPoller::pass(Instant now, std::int64_t now_ms) {
  bool auto_renew = false;
  const Flags flags = read_flags(&auto_renew);
  // A source switched on in the settings is looked at right away.
  if (flags.codex && !flags_.codex) codex_due_ = now;
  if (flags.grok && !flags_.grok) grok_due_ = now;
  if (flags.claude && !flags_.claude) claude_due_ = now;
  flags_ = flags;
  if (now >= codex_due_) codex_step(now, now_ms, flags.codex);
  if (now >= grok_due_) grok_step(now, now_ms, flags.grok);
  if (now >= claude_due_) claude_step(now, now_ms, flags.claude, auto_renew);
}

void QuotaPoller::codex_step(Instant now, std::int64_t now_ms, bool reads) {
  // A source that is not read is looked at again after `unread`, 60 s by default.
  if (!reads) {
    codex_due_ = now + timing_.unread;
    return;
  }
  const std::optional<Quota> stored = shared_.codex.copy();
  const bool fetch = window_wants_fetch(stored, now_ms, [&] { return readers_.last_usage_ts(Agent::Codex); });
  // The next look is set before fetching, so a failed fetch also waits `after_look`, 300 s by
  // default.
  codex_due_ = now + timing_.after_look;
  if (!fetch) return;
  auto fetched = readers_.codex();
  if (fetched) {
    shared_.codex.with([&](std::optional<Quota>& slot) { slot = std::move(fetched).value(); });
    shared_.codex_failed.store(false);
    shared_.bump();
    return;
  }
  readers_.log("[quota] codex: " + fetched.error().to_string());
  // One bump per run of failures: the views only need to learn it failed.
  if (!shared_.codex_failed.exchange(true)) shared_.bump();
}

void QuotaPoller::grok_step(Instant now, std::int64_t now_ms, bool reads) {
  if (!reads) {
    grok_due_ = now + timing_.unread;
    return;
  }
  const std::optional<Quota> stored = shared_.grok.with([](const store::GrokRecord& r) { return r.reading; });
  const bool fetch = window_wants_fetch(stored, now_ms, [&] { return readers_.last_usage_ts(Agent::Grok); });
  grok_due_ = now + timing_.after_look;
  if (!fetch) return;
  auto fetched = readers_.grok();
  if (!fetched) readers_.log("[quota] grok: " + fetched.error().to_string());
  // A failure keeps the previous reading and only sets failed; unlike Codex, Grok bumps after
  // every fetch, whether it succeeded or failed.
  shared_.grok.with([&](store::GrokRecord& record) {
    if (fetched) {
      record.reading = std::move(fetched).value();
      record.failed = false;
    } else {
      record.failed = true;
    }
  });
  shared_.bump();
}

void QuotaPoller::claude_step(Instant now, std::int64_t now_ms, bool reads, bool auto_renew) {
  if (!reads) {
    claude_due_ = now + timing_.unread;
    return;
  }
  const std::optional<claude_quota::Reading> newest = shared_.claude.with(
      [](const store::ClaudeRecord& r) -> std::optional<claude_quota::Reading> {
        if (r.readings.empty()) return std::nullopt;
        return r.readings.back();
      });
  const auto claude_last_use = [&] { return readers_.last_usage_ts(Agent::Claude); };
  // When Claude is not yet due it is checked again after `unread`, not `after_look`.
  if (!claude_wants_fetch(newest, now_ms, claude_last_use)) {
    claude_due_ = now + timing_.unread;
    return;
  }

  auto outcome = readers_.claude();
  // A refresh is tried only for a missing token, with auto renewal on and may_renew allowing it
  // (renew_gap is 30 min by default). last_renewal_ is set before the attempt, so a failed refresh
  // also starts the gap. A successful refresh fetches again and that outcome replaces the first.
  if (const auto* missing = std::get_if<claude_quota::FetchError>(&outcome);
      missing != nullptr && std::holds_alternative<claude_quota::NoToken>(*missing) && auto_renew &&
      may_renew({auto_renew, now_ms, claude_last_use(), last_renewal_, now, timing_.renew_gap})) {
    last_renewal_ = now;
    if (auto renewed = readers_.refresh_login(); !renewed) {
      readers_.log("[claude-quota] refresh: " + renewed.error().to_string());
    } else {
      outcome = readers_.claude();
    }
  }

  // On a successful reading the status stays default-constructed and replaces the stored one.
  std::optional<claude_quota::Reading> reading;
  store::ClaudeStatus status;
  // `after_look` is the default here; a cooldown below overrides it with the vendor's wait.
  claude_due_ = now + timing_.after_look;
  if (auto* got = std::get_if<claude_quota::Reading>(&outcome)) {
    (void)readers_.record(*got);  // the reading is kept in memory even when the file write fails
    reading = std::move(*got);
  } else {
    const auto& failure = std::get<claude_quota::FetchError>(outcome);
    if (const auto* no_token = std::get_if<claude_quota::NoToken>(&failure)) {
      readers_.log("[claude-quota] " + no_token->text);
      status = store::ClaudeStatus::no_login();
    } else if (const auto* cooldown = std::get_if<claude_quota::Cooldown>(&failure)) {
      readers_.log("[claude-quota] throttled for " + std::to_string(cooldown->seconds) + "s");
      ThrottleWait wait = throttle_wait(cooldown->seconds);
      claude_due_ = now + wait.wait;
      status = store::ClaudeStatus::throttled(std::move(wait.text));
    } else {
      readers_.log("[claude-quota] " + std::get<claude_quota::Other>(failure).error.to_string());
      status = store::ClaudeStatus::failed();
    }
  }
  // A bump happens only when a reading was appended or the status differs from the stored one. Two
  // missing-token failures in a row therefore bump once, because the second no_login status equals
  // the first.
  const bool changed = shared_.claude.with([&](store::ClaudeRecord& record) {
    const bool pushed = reading.has_value();
    if (pushed) record.readings.push_back(std::move(*reading));
    const bool status_changed = record.status != status;
    record.status = std::move(status);
    return pushed || status_changed;
  });
  if (changed) shared_.bump();
}

void quota_loop(QuotaPoller& poller, Receiver<Wake>& wake, const LoopClock& clock, std::stop_token stop) {
  while (!stop.stop_requested()) {
    // The span is measured with the loop clock, while wait_until adds it to the real steady clock.
    const Span wait = poller.next_due() - clock.now();
    if (wait > Span::zero()) {
      // A wake-up and a timeout both lead to a pass. With the channel closed, sleeping the span
      // keeps the loop on its due times.
      const auto outcome = wake.wait_until(std::chrono::steady_clock::now() + wait).outcome;
      if (outcome == Wait::Closed) clock.sleep(wait);
    } else {
      // When a look is already overdue, queued wake-ups are discarded, so they cannot cause an
      // extra pass right after this one.
      wake.drain();
    }
    // Checked again after the wait, so a stop requested during the sleep skips the pass.
    if (stop.stop_requested()) return;
    poller.pass(clock.now(), clock.now_ms());
  }
}

}  // namespace lumivore::shell
