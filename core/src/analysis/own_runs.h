// The analyses leave out the sessions that the program's own AI runs
// produced; this guard switches that on for one analysis and puts the
// connection's setting back on every way out.
#pragma once

#include "index/db.h"

namespace lumivore_core::analysis {

class LeaveOutOwnRuns {
 public:
  explicit LeaveOutOwnRuns(index::Db& db) : db_(db), saved_(db.hide_ai_runs()) { db_.set_hide_ai_runs(true); }
  ~LeaveOutOwnRuns() { db_.set_hide_ai_runs(saved_); }
  LeaveOutOwnRuns(const LeaveOutOwnRuns&) = delete;
  LeaveOutOwnRuns& operator=(const LeaveOutOwnRuns&) = delete;

 private:
  index::Db& db_;
  bool saved_;
};

}  // namespace lumivore_core::analysis
