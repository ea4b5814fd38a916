// The quota readers over what curl hands back (response headers, a blank
// line, the body): the response split, then the body read as each vendor's
// answer, as Claude Code's credentials file and as the stored Claude
// readings. All in memory.
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/json.h"
#include "base/web.h"
#include "harness/checks.h"
#include "quota/claude.h"
#include "quota/codex.h"
#include "quota/grok.h"

namespace {

using lumivore_fuzz::check;
using lumivore_fuzz::check_text;
namespace quota = lumivore_core::quota;

constexpr std::int64_t kNow = 1'767'225'600'000;  // 2026-01-01, epoch ms

void check_quota(const lumivore_core::model::Quota& q) {
  check_text(q.plan);
  check(q.window_minutes >= 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const lumivore_core::web::Response response = lumivore_core::web::parse_output(input);
  check_text(response.body);

  if (auto login = quota::claude::parse_credentials(response.body)) check_text(login->subscription_type);
  if (auto answer = lumivore_core::json::parse(response.body)) {
    if (auto reading = quota::claude::parse_usage(*answer, "max", kNow)) {
      check_quota(reading->week);
      if (reading->five_hour) check_quota(*reading->five_hour);
      if (reading->scoped) check_text(reading->scoped->model);
    }
    if (auto q = quota::codex::parse_usage(*answer, kNow)) check_quota(*q);
    if (auto q = quota::grok::parse_billing(*answer, kNow)) check_quota(*q);
    (void)quota::grok::time_value(*answer);
  }
  for (const auto& reading : quota::claude::read_history(response.body)) check_quota(reading.week);
  return 0;
}
