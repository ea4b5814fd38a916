// The dashboard page over a data directory for the screenshot tool and the
// load test: one document loaded at once from its index and quota file.
#pragma once

#include <QObject>

#include <filesystem>
#include <memory>

namespace lumivore::testing {

std::unique_ptr<QObject> dashboard_demo(const std::filesystem::path& data_dir);

}  // namespace lumivore::testing
