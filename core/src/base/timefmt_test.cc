#include "base/timefmt.h"

#include <gtest/gtest.h>

namespace lumivore_core::timefmt {
namespace {

TEST(Rfc3339Test, Table) {
  const std::vector<std::pair<std::string, std::optional<std::int64_t>>> cases = {
      {"2025-01-02T03:04:05.678+08:00", 1735758245678},
      {"2025-01-01T19:04:05.678Z", 1735758245678},
      {"2025-01-01T19:04:05.6789999Z", 1735758245678},  // cut, not rounded
      {"1970-01-01T00:00:00Z", 0},
      {"1969-12-31T23:59:59Z", -1000},
      {"2025-01-01T19:04:05z", 1735758245000},
      {"2025-01-01 19:04:05Z", 1735758245000},
      {"2025-01-01T19:04:05", std::nullopt},  // no offset
      {"2025-02-30T00:00:00Z", std::nullopt},
      {"2025-01-01T19:04:05.Z", std::nullopt},
      {"2025-01-01T19:04:05Zjunk", std::nullopt},
      {"", std::nullopt},
      {"12345", std::nullopt},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(rfc3339_ms(text), want) << text;
}

}  // namespace
}  // namespace lumivore_core::timefmt
