// The day's bill: what each agent cost on one local day (tokens, dollars,
// calls), the quota points it spent where readings are kept (Claude Code
// and Codex), and the models and efforts that made up its total.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "model/agent.h"
#include "analysis/days.h"
#include "index/reader.h"
#include "base/error.h"

namespace lumivore_core::analysis {

struct AgentBill {
  model::Agent agent = model::Agent::Claude;
  std::int64_t tokens = 0;
  double cost = 0;
  std::int64_t calls = 0;
  std::optional<double> quota_spent;  // percentage points during the day
  std::vector<index::ModelEffort> models;  // dearest first
};

struct DayBill {
  std::vector<AgentBill> agents;  // dearest first
  std::int64_t tokens = 0;
  double cost = 0;
  std::int64_t calls = 0;
};

// The program's own AI runs are left out whatever the connection's setting,
// which is restored on return. Claude Code's readings come from its quota
// history file, read only when Claude Code has usage that day.
Result<DayBill> load_bill(index::Reader& db, Date date);

}  // namespace lumivore_core::analysis
