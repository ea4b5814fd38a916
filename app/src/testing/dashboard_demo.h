// The dashboard page over a data directory for the screenshot tool and the
// load test: one document loaded at once from its index and quota file.
#pragma once

#include <QObject>

#include <filesystem>
#include <memory>
#include <optional>

namespace lumivore::testing {

// `quota_range`: the charts panel on its quota face for today (0) or the
// last 7 days (1); none keeps the token chart.
std::unique_ptr<QObject> dashboard_demo(const std::filesystem::path& data_dir, std::optional<int> quota_range = {});

}  // namespace lumivore::testing
