// The journal page's model over the demo data directory, for the
// catalogue: the day with its stored report, that day's week, or a list
// with nothing in it.
#pragma once

#include <QObject>

#include <filesystem>
#include <memory>

namespace lumivore::testing {

enum class JournalSample { Day, Week, Empty };

std::unique_ptr<QObject> make_journal_sample(const std::filesystem::path& data_dir, JournalSample sample);

}  // namespace lumivore::testing
