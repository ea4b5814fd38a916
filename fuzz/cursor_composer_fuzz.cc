// One Cursor composer conversation read from its state database the way a
// scan reads it: the input's first line is the "composerData" document,
// every further line "<bubble id><TAB><bubble JSON>".
#include <cstdint>
#include <string>
#include <string_view>

#include "adapters/cursor.h"
#include "harness/checks.h"
#include "harness/fuzz_home.h"
#include "harness/log_scan.h"
#include "harness/store.h"

// Each run rewrites the conversation "c0ffee00-1111" in a real state database and lets the adapter
// read it back through its usual path.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lumivore_fuzz;
  using lumivore_core::adapters::FileRef;
  // Called first so the fuzz home and its environment exist before the adapter and the state
  // database path below are made.
  static const auto& home = fuzz_home();
  (void)home;
  static const lumivore_core::adapters::cursor::Cursor adapter;
  // A repeated bubble id in the input replaces the earlier row instead of failing the insert,
  // which would trap at the check.
  static auto store =
      open_store(adapter.state_db(), "CREATE TABLE IF NOT EXISTS cursorDiskKV (key TEXT UNIQUE ON CONFLICT REPLACE, value BLOB)");
  const std::string id = "c0ffee00-1111";

  const auto [composer, bubbles] = split_side(std::string_view(reinterpret_cast<const char*>(data), size));
  // Clears the previous input's rows so only this input's documents are read.
  exec(store, "DELETE FROM cursorDiskKV");
  auto put = store.prepare("INSERT INTO cursorDiskKV (key, value) VALUES (?1, ?2)");
  check(put.has_value());
  put->bind_all("composerData:" + id, composer);
  check(put->run().has_value());
  for (const NamedLine& bubble : named_lines(bubbles)) {
    // The one statement is reused for every bubble, so it is reset before it is bound again.
    put->reset();
    put->bind_all("bubbleId:" + id + ":" + std::string(bubble.name), bubble.text);
    check(put->run().has_value());
  }
  const FileRef ref{adapter.state_db().string() + "#" + id, 7, 0, lumivore_core::model::Agent::Cursor};
  // The offsets here are not line starts in a log, so the view has no bytes and skips the offset
  // checks; a failed parse is not checked.
  if (auto delta = adapter.parse(ref, 0, {})) (void)check_delta(*delta, {.bytes = {}, .line_offsets = false});
  return 0;
}
