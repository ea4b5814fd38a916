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
source "$root/scripts/release_build.sh"
release_configure

if (($# == 0)) && [[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]]; then
  release_build lumivore
  exec "$build/app/lumivore"
fi
release_build lumivore-cli
if (($# == 0)); then set -- scan; fi
exec "$build/cli/lumivore-cli" "$@"
