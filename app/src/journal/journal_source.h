// What the journal reads of the application: the Store's data generation,
// the day list and one day through the Store's query thread, one week on a
// pool thread with a connection of its own, and where failures and copied
// texts go. Tests replace each.
#pragma once

#include <QObject>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "analysis/day.h"
#include "analysis/week.h"
#include "base/error.h"
#include "store/dated_usage.h"

namespace lumivore::store {
class Store;
}

namespace lumivore::journal {

using DayEntry = dashboard::DatedDayRow;

template <class T>
using Reply = std::function<void(std::optional<lumivore_core::Result<T>>)>;

struct JournalSource {
  std::function<std::uint64_t()> generation;
  // Both reply on the UI thread, never once `receiver` is gone; no value
  // when the job was dropped.
  std::function<void(QObject* receiver, std::int64_t since, Reply<std::vector<DayEntry>>)> days;
  std::function<void(QObject* receiver, lumivore_core::analysis::Date, Reply<lumivore_core::analysis::Day>)> day;
  // Runs on a pool thread.
  std::function<lumivore_core::Result<lumivore_core::analysis::Week>(lumivore_core::analysis::Date monday)> week;
  std::function<void(const std::string&)> log;
  std::function<void(const std::string&)> copy_text;
};

// The Store's jobs, the default index for weeks, stderr and the clipboard.
JournalSource store_source(store::Store& store);
// Every read a pool job over its own connection to `index_path`, at a fixed
// generation (the screenshot tool, the benchmark, tests over real data).
JournalSource index_source(std::filesystem::path index_path);

}  // namespace lumivore::journal
