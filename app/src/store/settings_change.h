// The Store's settings change and archive request, over the shared record
// and the threads' wake-up channels.
#pragma once

#include <cstdint>
#include <functional>

#include "base/error.h"
#include "model/settings.h"
#include "store/channel.h"
#include "store/shared.h"

namespace lumivore::store {

struct SettingsTargets {
  Shared& shared;
  const shell::Sender<shell::Wake>& scan_wake;
  const shell::Sender<shell::Wake>& quota_wake;
  std::uint64_t& settings_version;
};

// Saves the settings first: a failed save changes nothing and is returned.
// Then the switched-off agents go to the index layer, the shared settings
// are replaced, the scanner is woken when that list changed, the quota
// thread always, and the generation and the version go up.
lumivore_core::Result<void> set_settings(
    SettingsTargets targets, lumivore_core::settings::Settings next,
    const std::function<lumivore_core::Result<void>(const lumivore_core::settings::Settings&)>& save =
        [](const lumivore_core::settings::Settings& s) { return s.save(); });

// Asks the archiver for a sync now and shows it as running at once.
void sync_archive_now(Shared& shared);

}  // namespace lumivore::store
