#include "commands/bill.h"

#include "analysis/days.h"
#include "index/db.h"
#include "base/timefmt.h"

namespace lumivore_cli {

namespace analysis = lumivore_core::analysis;
using lumivore_core::Result;
using lumivore_core::json::Json;

namespace {

Result<analysis::Date> requested_day(const Args& args) {
  if (args.size() > 1 && !args[1].starts_with("--")) {
    return lumivore_core::with_context(analysis::parse_date(args[1]), "date as YYYY-MM-DD");
  }
  return analysis::add_days(analysis::local_date(lumivore_core::timefmt::now_ms()), -1);
}

Json model_object(const lumivore_core::index::ModelEffort& m) {
  Json out = Json::object();
  out["model"] = m.model;
  out["effort"] = m.effort;
  out["calls"] = m.calls;
  out["tokens"] = m.tokens;
  out["cost"] = m.cost;
  out["input"] = m.input;
  out["output"] = m.output;
  out["cache_write"] = m.cache_writes;
  out["cache_read"] = m.cache_reads;
  return out;
}

}  // namespace

Json bill_document(analysis::Date date, const analysis::DayBill& bill) {
  Json agents = Json::array();
  for (const analysis::AgentBill& a : bill.agents) {
    Json agent = Json::object();
    agent["agent"] = a.agent.id();
    agent["name"] = a.agent.display_name();
    agent["tokens"] = a.tokens;
    agent["cost"] = a.cost;
    agent["calls"] = a.calls;
    if (a.quota_spent) {
      agent["quota"] = Json{{"spent_pct", *a.quota_spent}};
    } else {
      agent["quota"] = nullptr;
    }
    Json models = Json::array();
    for (const auto& m : a.models) models.push_back(model_object(m));
    agent["models"] = std::move(models);
    agents.push_back(std::move(agent));
  }
  Json out = Json::object();
  out["date"] = analysis::format_date(date);
  out["tokens"] = bill.tokens;
  out["cost"] = bill.cost;
  out["calls"] = bill.calls;
  out["agents"] = std::move(agents);
  return out;
}

Result<void> bill_command(const Invocation& inv) {
  LV_TRY(const analysis::Date day, requested_day(inv.args));
  LV_TRY(lumivore_core::index::Db db, lumivore_core::index::Db::open_ro(inv.index_path));
  LV_TRY(const analysis::DayBill bill, analysis::load_bill(db, day));
  return print_json(bill_document(day, bill));
}

}  // namespace lumivore_cli
