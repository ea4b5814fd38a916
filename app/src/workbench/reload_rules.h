// When the workbench reloads after the index changed, and which late
// answers it still takes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace lumivore::workbench {

// What one store notification asks for.
struct StoreReaction {
  bool counts = false;
  bool list = false;        // only while the sessions page shows
  bool list_stale = false;  // else the list loads when the page is shown again
  bool detail = false;      // the open session is read again

  friend bool operator==(const StoreReaction&, const StoreReaction&) = default;
};

// One reaction per generation: a notification without a new generation
// (a status change) asks for nothing.
StoreReaction react_to_store(std::optional<std::uint64_t> seen_generation, std::uint64_t generation,
                             bool sessions_shown, bool session_open);

// Numbers the requests of one kind; only the answer to the latest applies,
// so of quick reloads the last one's answer is shown and older ones are
// dropped without a sound.
class RequestNumbers {
 public:
  std::uint64_t send() { return ++latest_; }
  bool is_latest(std::uint64_t number) const { return number == latest_; }

 private:
  std::uint64_t latest_ = 0;
};

// A reload of the open session applies only while that session is still
// the selected one and the shown detail is the same session.
bool refresh_applies(const std::optional<std::string>& selected_key, const std::optional<std::string>& detail_key,
                     const std::string& queried_key);

}  // namespace lumivore::workbench
