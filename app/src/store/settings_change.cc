/*
 * Applies a settings change in a fixed order: save first, then give the switched-off agents to the
 * index layer and replace the shared record, then wake the worker threads and raise the generation
 * and version so the Store's poll and views pick it up.
 */
#include "store/settings_change.h"

#include <utility>

#include "index/agents_off.h"

namespace lumivore::store {

lumivore_core::Result<void> set_settings(
    SettingsTargets targets, lumivore_core::settings::Settings next,
    const std::function<lumivore_core::Result<void>(const lumivore_core::settings::Settings&)>& save) {
  if (auto saved = save(next); !saved) return saved;
  // Compared against the current record before replace overwrites it; only a change in agents_off
  // wakes the scanner.
  const bool agents_changed = targets.shared.settings.read(
      [&](const lumivore_core::settings::Settings& current) { return current.agents_off != next.agents_off; });
  lumivore_core::index::set_agents_off(next.agents_off);
  targets.shared.settings.replace(std::move(next));
  if (agents_changed) targets.scan_wake.send(shell::Wake{});
  targets.quota_wake.send(shell::Wake{});
  targets.shared.bump();
  ++targets.settings_version;
  return {};
}

void sync_archive_now(Shared& shared) {
  shared.sync_now.store(true);
  shared.archive.with([](ArchiveStatus& status) { status.running = true; });
}

}  // namespace lumivore::store
