// The rows the overview's groupings return (Reader, overview.cc): sums
// taken in SQL, put together into the overview document in analysis/.
#pragma once

#include <cstdint>
#include <string>

namespace lumivore_core::index {

struct SessionTree {
  std::string key;
  std::string root;     // the family's top-level session
  std::string project;  // the root's project path
};

// The calls of one session, agent and model on one local day.
struct UsageGroup {
  std::string session_key;
  std::string agent;
  std::string model;
  std::string day;  // YYYY-MM-DD, local
  std::int64_t calls = 0;
  std::int64_t tokens = 0;      // every token
  std::int64_t fresh = 0;       // every token but the cache reads
  std::int64_t cache_read = 0;
  double cost = 0;
  std::int64_t first = 0;       // epoch ms of the earliest call
  std::int64_t last = 0;
  double top_cost = 0;          // of the priciest call
};

struct PricedCall {
  std::int64_t ts = 0;
  std::int64_t context_tokens = 0;  // what the call read: input and cache
  double cost = 0;
};

struct RangeSession {
  std::string key;
  std::string agent;
  std::string project;
  std::int64_t created = 0;
  std::int64_t updated = 0;
  std::int64_t children = 0;
};

struct MinuteKinds {
  std::int64_t minute = 0;  // epoch minutes
  std::string kind;
  std::int64_t count = 0;
  std::int64_t errors = 0;
};

struct PromptAt {
  std::int64_t ts = 0;
  std::string session_key;
};

}  // namespace lumivore_core::index
