/*
 * Backs DashSource with the store. Generation and change notifications come straight from the
 * store, and quota_inputs gathers the store's Claude, Grok and Codex quota readings and read flags
 * into one value. load runs load_dashboard_data through the store's query, with the inputs moved
 * into the query lambda.
 */
#include "dashboard/dash_source.h"

#include "store/store.h"

namespace lumivore::dashboard {

std::uint64_t StoreDashSource::generation() const { return store_.seen_generation(); }

void StoreDashSource::observe(QObject* receiver, std::function<void()> changed) {
  QObject::connect(&store_, &store::Store::changed, receiver, std::move(changed));
}

QuotaInputs StoreDashSource::quota_inputs(std::int64_t now) const {
  QuotaInputs in;
  // Only Claude readings newer than now minus kClaudeCutoffMs are taken.
  auto claude = store_.claude_since(now - kClaudeCutoffMs);
  in.claude = std::move(claude.readings);
  in.claude_status = std::move(claude.status);
  auto grok = store_.grok_quota();
  in.grok = std::move(grok.reading);
  in.grok_failed = grok.failed;
  in.codex = store_.codex_quota();
  const auto reads = store_.quota_reads();
  in.read_codex = reads.codex;
  in.read_claude = reads.claude;
  in.read_grok = reads.grok;
  return in;
}

void StoreDashSource::load(QObject* receiver, QuotaInputs inputs, std::int64_t now, LoadReply reply) {
  store_.query<DashData>(
      receiver,
      [inputs = std::move(inputs), now](lumivore_core::index::Reader& db) {
        return load_dashboard_data(db, inputs, now);
      },
      std::move(reply));
}

}  // namespace lumivore::dashboard
