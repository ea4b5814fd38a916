// The day's timeline: a 24-hour axis, one track per agent in the order of
// its first session, and a bar per active period of every session.
#pragma once

#include <QVariantMap>

#include <cstdint>
#include <optional>

#include "analysis/day.h"

namespace lumivore::journal {

// A period's place on the day [start, end) as fractions: the end gains a
// minute and no bar is narrower than 0.3 % of the day.
struct BarSpan {
  float left = 0;
  float width = 0;
};
BarSpan bar_span(std::int64_t start, std::int64_t end, std::int64_t day_start, std::int64_t day_end);

// { labels [{text, hour, align}], now (fraction or -1), agents [{agent,
// name}], tracks [{agent, bars [{id, session, left, width, dim, tip}]}],
// height }. `narrow` steps the labels by 6 hours instead of 3.
QVariantMap day_timeline(const lumivore_core::analysis::Day& day, lumivore_core::analysis::Date date, bool narrow,
                         std::int64_t now_ms);

}  // namespace lumivore::journal
