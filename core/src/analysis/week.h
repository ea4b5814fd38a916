// The week analysis: a Monday-to-Sunday week's totals, days, agents, models
// and projects beside last week's, and on request the week's token audit.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "model/agent.h"
#include "analysis/audit.h"
#include "analysis/days.h"
#include "analysis/store.h"
#include "index/reader.h"
#include "base/error.h"

namespace lumivore_core::analysis {

struct WeekDay {
  std::int64_t tokens = 0;
  double cost = 0;
  std::int64_t prompts = 0;
  std::int64_t active_minutes = 0;
  Date date;
};

struct AgentUsage {
  model::Agent agent = model::Agent::Claude;
  std::int64_t tokens = 0;
  double cost = 0;
};

struct ProjectUsage {
  std::string label;  // the path's last component
  std::int64_t tokens = 0;
  std::int64_t prev_tokens = 0;  // the same path last week
  double cost = 0;
};

struct Week {
  std::vector<WeekDay> days;  // seven, the first day first
  std::vector<AgentUsage> agents;  // most tokens first
  std::vector<index::ModelEffort> models;
  std::vector<ProjectUsage> projects;  // most tokens first
  Audit audit;  // empty unless asked for
  std::int64_t tokens = 0;
  double cost = 0;
  std::int64_t prompts = 0;
  std::int64_t active_minutes = 0;
  std::int64_t prev_tokens = 0;
  double prev_cost = 0;
  Date start;  // the first of the seven days: a Monday for a calendar week
};

// The Monday-to-Sunday week of `date`. The program's own AI runs are left
// out whatever the connection's setting, which is restored on return.
Result<Week> load_week(index::Reader& db, Date date, bool with_audit);
// The same for the seven days from `first`, whatever weekday it is (the
// command line's week review starts on the date it is given).
Result<Week> load_seven_days(index::Reader& db, Date first, bool with_audit);

// The week's stored daily reports, Monday first; a day without one, or
// whose read fails, is left out.
std::vector<std::pair<Date, std::string>> week_reports(AnalysisStore& store, Date date);
// The same for the seven days from `first`.
std::vector<std::pair<Date, std::string>> seven_day_reports(AnalysisStore& store, Date first);

// input + output + cache writes + cache reads.
std::int64_t tokens_of(const index::UsageTotal& t);
// The label of a usage group's project path: its last component.
std::string project_label(std::string_view path);

}  // namespace lumivore_core::analysis
