// The journal page's model over the demo data directory, for the
// catalogue: the day with its stored report, that day's week, a list with
// nothing in it, a day whose record is still on its way, or a day without a
// report whose report is being written or has just failed.
#pragma once

#include <QObject>

#include <filesystem>
#include <memory>

namespace lumivore::testing {

enum class JournalSample { Day, Week, Empty, Pending, ReportRunning, ReportFailed };

std::unique_ptr<QObject> make_journal_sample(const std::filesystem::path& data_dir, JournalSample sample);

}  // namespace lumivore::testing
