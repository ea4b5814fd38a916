// The day's token-efficiency card: six figures, the findings, and the
// first eight sessions that carry a flag or cost a dollar or more.
#pragma once

#include <QVariantMap>

#include <cstddef>
#include <vector>

#include "analysis/audit.h"

namespace lumivore::journal {

// The first `limit` sessions with a flag or a cost of at least 1.0, in order.
std::vector<const lumivore_core::analysis::SessionAudit*> active_audits(
    const std::vector<lumivore_core::analysis::SessionAudit>& sessions, std::size_t limit);

// { stats [{label, value}], findings, rows [{index, session, title, agent,
// tokens, costCalls, peak, badges, badgeTip}] }; `narrow` shows one badge
// a row and no peak column.
QVariantMap audit_section(const lumivore_core::analysis::Audit& audit, bool narrow);

}  // namespace lumivore::journal
