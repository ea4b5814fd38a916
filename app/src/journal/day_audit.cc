/*
 * Turns an analysis Audit into the map the day's efficiency card binds to: six label/value stats,
 * the findings as strings, and up to eight session rows. active_audits picks the rows, keeping
 * sessions in their given order, and audit_section formats each one with the shared number helpers
 * and q.
 */
#include "journal/day_audit.h"

#include "format/numbers.h"
#include "format/qt_text.h"
#include "journal/journal_text.h"
#include "overview/text_cat.h"

namespace lumivore::journal {

using lumivore_core::analysis::SessionAudit;
using overview::cat;
using overview::fixed;

namespace {

// One stat entry; the label and the value are both converted with q.
QVariantMap stat(std::string label, std::string value) {
  return QVariantMap{{"label", q(label)}, {"value", q(value)}};
}

// A fraction shown as a whole percent through fixed, which rounds: 0.196 becomes fixed(19.6, 0)
// plus "%", so "20%".
std::string percent(double fraction) { return fixed(fraction * 100, 0) + "%"; }

}  // namespace

std::vector<const SessionAudit*> active_audits(const std::vector<SessionAudit>& sessions, std::size_t limit) {
  std::vector<const SessionAudit*> out;
  for (const SessionAudit& s : sessions) {
    // The limit is checked before the filter, so the scan stops once `limit` matches are
    // collected; a limit of 0 returns nothing.
    if (out.size() >= limit) break;
    // Pointers into `sessions`, valid only while that vector lives and is not resized.
    if (!s.flags.empty() || s.cost >= 1.0) out.push_back(&s);
  }
  return out;
}

QVariantMap audit_section(const lumivore_core::analysis::Audit& audit, bool narrow) {
  // Zero calls divide by 1 instead, so the over-limit share never divides by zero.
  const double calls = audit.calls == 0 ? 1.0 : static_cast<double>(audit.calls);
  QVariantList stats{
      stat("平均上下文", ui::format_count(audit.avg_context)),
      stat(cat("超过 ", 15, " 万的调用"), percent(static_cast<double>(audit.over_limit) / calls)),
      stat("缓存命中", percent(audit.cache_hit)),
      stat("高价模型", percent(audit.premium_share)),
      stat("子代理", percent(audit.subagent_share)),
      stat("最贵会话占", percent(audit.top_share)),
  };
  QStringList findings;
  for (const std::string& finding : audit.findings) findings.append(q(finding));

  // One badge per row when narrow, two otherwise; the remaining tags only reach the tooltip.
  const std::size_t badges_shown = narrow ? 1 : 2;
  QVariantList rows;
  int index = 0;
  for (const SessionAudit* s : active_audits(audit.sessions, 8)) {
    QStringList badges;
    QStringList all;
    for (const std::string& tag : s->tags) {
      if (static_cast<std::size_t>(badges.size()) < badges_shown) badges.append(q(tag));
      all.append(q(tag));
    }
    // index counts the rows shown, not positions in audit.sessions; a missing agent is -1;
    // badgeTip joins every tag only when some were cut, else it is empty.
    rows.append(QVariantMap{
        {"index", index++},
        {"title", q(first_line(s->title))},
        {"agent", s->agent ? static_cast<int>(s->agent->ordinal()) : -1},
        {"tokens", q(ui::format_count(s->fresh + s->cache_read))},
        {"costCalls", q(cat(ui::format_usd(s->cost), " · ", count_text(s->calls), " 次"))},
        {"peak", q(ui::format_count(s->peak_context))},
        {"badges", badges},
        {"badgeTip", all.size() > badges.size() ? all.join(QStringLiteral(" · ")) : QString()},
    });
  }
  // narrow is passed through for the view to act on; the peak field is filled either way.
  return QVariantMap{{"stats", stats}, {"findings", findings}, {"rows", rows}, {"narrow", narrow}};
}

}  // namespace lumivore::journal
