#!/usr/bin/env bash
# Sets up the machine, builds an optimised lumivore-cli and runs it on the
# user's own agent logs. Arguments are passed to lumivore-cli (default: scan).
# Everything but lumivore-cli's own output goes to stderr, so its output can
# be piped (`bash scripts/run.sh sessions --json | jq`).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/setup.sh" >&2
build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
  -DLUMIVORE_TESTS=OFF >&2
cmake --build "$build" --target lumivore-cli >&2
if (($# == 0)); then set -- scan; fi
exec "$build/cli/lumivore-cli" "$@"
