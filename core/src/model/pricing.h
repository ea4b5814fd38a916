// List prices of the models, in dollars per million tokens, and the context
// windows the context view shows fullness against.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace lumivore_core::pricing {

struct Price {
  double input = 0;
  double output = 0;
  double cache_write_5m = 0;
  double cache_write_1h = 0;
  double cache_read = 0;

  friend bool operator==(const Price&, const Price&) = default;
};

struct PriceEntry {
  std::string_view prefix;  // lower case
  Price price;
};

std::span<const PriceEntry> table();

// The entry whose prefix is the longest prefix of the ASCII-lower-cased name.
std::optional<Price> price_of(std::string_view model);

// A SQL expression giving one usage row's cost in dollars; its columns are
// reached through `prefix` ("u."). The prefix is ours, never user input.
std::string cost_sql(std::string_view prefix);

std::optional<std::uint64_t> context_window(std::string_view model);

// A number in its shortest exact decimal form, never in exponent notation.
std::string decimal(double value);

}  // namespace lumivore_core::pricing
