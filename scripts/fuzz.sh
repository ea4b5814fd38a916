#!/usr/bin/env bash
# A deeper search than the test command's: every fuzz target for SECONDS
# (default 300), FUZZ_JOBS at a time (default: half the cores, so the machine
# stays usable). Inputs that find something are in build/fuzz/artifacts/;
# keep each in its target's fuzz/corpus/ folder once it is fixed.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-300}"
shift || true
cores="$(nproc)"
export FUZZ_JOBS="${FUZZ_JOBS:-$(((cores + 1) / 2))}"
exec bash "$root/fuzz/run.sh" "$seconds" "$@"
