#include "commands/bill.h"

#include "analysis/days.h"
#include "analysis/documents.h"
#include "index/reader.h"
#include "base/timefmt.h"

namespace lumivore_cli {

namespace analysis = lumivore_core::analysis;
using lumivore_core::Result;

namespace {

Result<analysis::Date> requested_day(const Args& args) {
  if (args.size() > 1 && !args[1].starts_with("--")) {
    return lumivore_core::with_context(analysis::parse_date(args[1]), "date as YYYY-MM-DD");
  }
  return analysis::add_days(analysis::local_date(lumivore_core::timefmt::now_ms()), -1);
}

}  // namespace

Result<void> bill_command(const Invocation& inv) {
  LV_TRY(const analysis::Date day, requested_day(inv.args));
  LV_TRY(lumivore_core::index::Reader db, lumivore_core::index::Reader::open(inv.index_path));
  LV_TRY(const analysis::DayBill bill, analysis::load_bill(db, day));
  return print_json(lumivore_core::documents::bill(day, bill));
}

}  // namespace lumivore_cli
