/*
 * Builds the two JournalSource variants. store_source reads the Store's generation and sends the
 * day list and single days through the Store's query jobs. index_source runs each read as a pool
 * job that opens its own Reader on the given index and reports a fixed generation. Both load weeks
 * through week_of, write log lines to stderr and copy text to the system clipboard.
 */
#include "journal/journal_source.h"

#include <QClipboard>
#include <QGuiApplication>

#include <cstdio>

#include "index/path.h"
#include "index/reader.h"
#include "jobs/run_job.h"
#include "store/query_jobs.h"
#include "store/store.h"

namespace lumivore::journal {

using lumivore_core::Result;
using lumivore_core::analysis::Date;

namespace {

// Opens a fresh Reader on every call; an open failure is returned through LV_TRY instead of a
// week.
Result<lumivore_core::analysis::Week> week_of(const std::filesystem::path& index, Date monday) {
  LV_TRY(auto db, lumivore_core::index::Reader::open(index));
  return lumivore_core::analysis::load_week(db, monday, false);
}

void print_line(const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }

void copy_to_clipboard(const std::string& text) {
  // When no clipboard is available, the text is dropped.
  if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(QString::fromStdString(text));
}

}  // namespace

JournalSource store_source(store::Store& store) {
  JournalSource source;
  // The store is captured by reference, so it must outlive every copy of this source.
  source.generation = [&store] { return store.seen_generation(); };
  source.days = [&store](QObject* receiver, std::int64_t since, Reply<std::vector<DayEntry>> reply) {
    store.query<std::vector<DayEntry>>(
        receiver, [since](lumivore_core::index::Reader& db) { return store::journal_days_job(db, since); },
        std::move(reply));
  };
  source.day = [&store](QObject* receiver, Date date, Reply<lumivore_core::analysis::Day> reply) {
    store.query<lumivore_core::analysis::Day>(
        receiver, [date](lumivore_core::index::Reader& db) { return store::day_job(db, date); }, std::move(reply));
  };
  // Weeks skip the Store and read the default index path on their own connection.
  source.week = [](Date monday) { return week_of(lumivore_core::index::default_path(), monday); };
  source.log = print_line;
  source.copy_text = copy_to_clipboard;
  return source;
}

JournalSource index_source(std::filesystem::path index_path) {
  JournalSource source;
  // A constant generation means a journal over this source loads its list only once.
  source.generation = [] { return std::uint64_t{1}; };
  // index_path is captured by copy, so each job keeps its own path.
  source.days = [index_path](QObject* receiver, std::int64_t since, Reply<std::vector<DayEntry>> reply) {
    jobs::run_job(
        receiver,
        [index_path, since]() -> Result<std::vector<DayEntry>> {
          LV_TRY(auto db, lumivore_core::index::Reader::open(index_path));
          return store::journal_days_job(db, since);
        },
        [reply = std::move(reply)](Result<std::vector<DayEntry>> days) { reply(std::move(days)); });
  };
  source.day = [index_path](QObject* receiver, Date date, Reply<lumivore_core::analysis::Day> reply) {
    jobs::run_job(
        receiver,
        [index_path, date]() -> Result<lumivore_core::analysis::Day> {
          LV_TRY(auto db, lumivore_core::index::Reader::open(index_path));
          return store::day_job(db, date);
        },
        [reply = std::move(reply)](Result<lumivore_core::analysis::Day> day) { reply(std::move(day)); });
  };
  source.week = [index_path](Date monday) { return week_of(index_path, monday); };
  source.log = print_line;
  source.copy_text = copy_to_clipboard;
  return source;
}

}  // namespace lumivore::journal
