// What one transcript row hands its delegate, as Qt values: worked out in
// one pass over the entry, so a row's several text roles share the work.
#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <cstdint>
#include <functional>
#include <string>

#include "workbench/transcript_entries.h"

namespace lumivore::workbench {

struct ShownRow {
  QString text;
  QString time;
  QString summary;
  QVariant preview;  // a turn's, invalid when it has none
  int failures = 0;
  QString failures_text;
};

ShownRow shown_row(const TranscriptEntry& entry);

// The blocks of an opened tool group; `full_text` gives the looked-up full
// text of a message, null before a lookup.
using FullTextOf = std::function<const std::string*(std::int64_t seq)>;
QVariantList shown_pairs(const TranscriptEntry& entry, const FullTextOf& full_text);

}  // namespace lumivore::workbench
