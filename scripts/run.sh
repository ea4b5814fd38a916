#!/usr/bin/env bash
# Sets up the machine and builds optimised programs. Without arguments it
# starts the desktop application when a display is available, else runs
# `lumivore-cli scan` on the user's own agent logs; arguments are passed to
# lumivore-cli. Everything but lumivore-cli's own output goes to stderr, so
# its output can be piped (`bash scripts/run.sh sessions --json | jq`).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/setup.sh" >&2
build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
  -DLUMIVORE_TESTS=OFF >&2
if (($# == 0)) && [[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]]; then
  cmake --build "$build" --target lumivore >&2
  exec "$build/app/lumivore"
fi
cmake --build "$build" --target lumivore-cli >&2
if (($# == 0)); then set -- scan; fi
exec "$build/cli/lumivore-cli" "$@"
