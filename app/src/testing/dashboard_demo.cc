/*
 * Builds a dashboard page filled at once from a data directory's index. Claude quota readings are
 * added only when that directory is the application's own data directory. If the index does not
 * open or the data fails to load, it returns the page without data.
 */
#include "testing/dashboard_demo.h"

#include <cstdio>

#include "base/paths.h"
#include "dashboard/dash_data.h"
#include "dashboard/dashboard.h"
#include "format/clock.h"
#include "index/reader.h"
#include "quota/claude.h"

namespace lumivore::testing {

std::unique_ptr<QObject> dashboard_demo(const std::filesystem::path& data_dir, std::optional<int> quota_range) {
  auto page = std::make_unique<dashboard::Dashboard>(nullptr);
  dashboard::QuotaInputs inputs;
  inputs.read_codex = true;
  inputs.read_claude = true;
  // The quota file is found through the environment: read it only when
  // that is the directory asked for.
  std::error_code ec;
  // With ec, equivalent gives false when either path is missing, so such a directory reads no
  // quota file.
  if (std::filesystem::equivalent(lumivore_core::paths::data_dir(), data_dir, ec)) {
    const std::int64_t since = ui::now_ms() - dashboard::kClaudeCutoffMs;
    for (auto& reading : lumivore_core::quota::claude::load()) {
      if (reading.week.ts >= since) inputs.claude.push_back(std::move(reading));
    }
  }
  auto db = lumivore_core::index::Reader::open(data_dir / "index.db");
  if (!db) return page;
  auto data = dashboard::load_dashboard_data(*db, inputs, ui::now_ms());
  if (!data) {
    std::fprintf(stderr, "[dashboard] %s\n", data.error().to_string().c_str());
    return page;
  }
  page->apply_data(std::make_shared<const dashboard::DashData>(std::move(data).value()));
  // Only a requested range switches the charts to metric 1.
  if (quota_range) {
    page->charts()->setMetric(1);
    page->charts()->setRange(*quota_range);
  }
  return page;
}

}  // namespace lumivore::testing
