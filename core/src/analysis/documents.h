// The JSON documents that the command-line tool prints: with "--json" the
// versioned ones (a session, a transcript, a session's turns, search hits),
// and the day bill always.
// Every object keeps its keys in the printed order, and an absent optional
// value is printed as null with its key present. None of these fails.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "analysis/bill.h"
#include "index/reader.h"
#include "base/json.h"
#include "analysis/turns.h"

namespace lumivore_core::documents {

// "lumivore.session/1"; "tokens" and "cost_usd" are null without usage, and
// the cost is rounded half away from zero to four decimals.
json::Json session(const model::SessionInfo& info, const std::optional<index::SessionUsage>& usage);

// One message, marked "clipped" when the text the index cut (a tool call's
// detail, else the text) ends with "…".
json::Json message(const model::Message& msg);

// "lumivore.transcript/1": the session document and the messages in the
// order given.
json::Json transcript(const model::SessionInfo& info, const std::optional<index::SessionUsage>& usage,
                      std::span<const model::Message> messages);

// "lumivore.turns/1": the session document and one object per turn.
json::Json turns(const model::SessionInfo& info, const std::optional<index::SessionUsage>& usage,
                 std::span<const turns::Turn> list);

// "lumivore.search/1": the query text and one object per hit.
json::Json search(std::string_view query, std::span<const index::SearchHit> hits);

// The day bill, without a schema: date, totals, and each agent with its
// quota and models, in the bill's order.
json::Json bill(analysis::Date date, const analysis::DayBill& bill);

}  // namespace lumivore_core::documents
