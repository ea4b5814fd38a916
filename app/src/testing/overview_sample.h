// The overview page's model over the demo data directory, for the
// catalogue: the demo index read fresh, or an index with nothing in it.
#pragma once

#include <QObject>

#include <filesystem>
#include <memory>

namespace lumivore::testing {

enum class OverviewSample { AllTime, LastWeek, Empty };

std::unique_ptr<QObject> make_overview_sample(const std::filesystem::path& data_dir, OverviewSample sample);

}  // namespace lumivore::testing
