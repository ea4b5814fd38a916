/*
 * Turns one transcript entry into the Qt values its delegate reads. shown_row builds every row
 * text in one pass, and shown_pairs builds an opened tool group's blocks as maps. Both rely on the
 * text functions of transcript_texts. The full-text lookup is passed in, so these functions hold
 * no state of their own.
 */
#include "workbench/transcript_row_shown.h"

#include <QVariantMap>

#include <string_view>

#include "workbench/transcript_texts.h"

namespace lumivore::workbench {

namespace {

// Converts by byte length, so the view need not be null-terminated.
QString qs(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// Packs a LongTextView under the key names the delegate reads, along with the message's seq.
QVariantMap long_text_map(std::string_view text, bool error, std::int64_t seq, const std::string* full) {
  const LongTextView view = long_text_view(text, error, full);
  return {{"text", qs(view.shown)}, {"error", view.error},     {"caption", qs(view.caption)},
          {"copy", view.copy},      {"load", view.load},       {"missing", view.missing},
          {"seq", static_cast<qlonglong>(seq)}};
}

// Only tool groups, turns and thinking rows get a summary; every other kind gives an empty
// summary, no preview and zero failures.
FoldSummary fold_summary(const TranscriptEntry& entry) {
  switch (entry.kind) {
    case EntryKind::Tools:
      return tools_summary(entry.pairs);
    case EntryKind::Turn:
      return turn_summary(entry.children);
    case EntryKind::Thinking: {
      FoldSummary out;
      out.summary = thinking_summary(entry.message.text);
      return out;
    }
    default:
      return {};
  }
}

}  // namespace

ShownRow shown_row(const TranscriptEntry& entry) {
  ShownRow out;
  // System rows show the trimmed, cut system line; every other kind shows its message text
  // unchanged.
  out.text = entry.kind == EntryKind::System ? qs(system_line(entry.message.text)) : qs(entry.message.text);
  if (entry.kind == EntryKind::User) out.time = qs(user_time_label(entry.message.ts));
  const FoldSummary fold = fold_summary(entry);
  out.summary = qs(fold.summary);
  if (fold.preview) out.preview = qs(*fold.preview);
  out.failures = fold.failures;
  // failures_text stays empty when there are no failures.
  if (fold.failures > 0) out.failures_text = QStringLiteral("%1 个失败").arg(fold.failures);
  return out;
}

QVariantList shown_pairs(const TranscriptEntry& entry, const FullTextOf& full_text) {
  QVariantList pairs;
  // Non-tool entries have no blocks and give an empty list.
  if (entry.kind != EntryKind::Tools) return pairs;
  pairs.reserve(static_cast<qsizetype>(entry.pairs.size()));
  for (const ToolPair& pair : entry.pairs) {
    const PairBlock block = pair_block(pair);
    QVariantMap item{{"hasCall", block.has_call}, {"name", qs(block.name)}, {"summary", qs(block.summary)}};
    // The call body and the result are each looked up by their own seq, so a full text can apply
    // to either one.
    if (block.body) item.insert("body", long_text_map(*block.body, false, block.call_seq, full_text(block.call_seq)));
    if (block.result) {
      item.insert("result",
                  long_text_map(*block.result, block.result_error, block.result_seq, full_text(block.result_seq)));
    }
    pairs.push_back(item);
  }
  return pairs;
}

}  // namespace lumivore::workbench
