#!/usr/bin/env bash
# A deeper search than the test command's: every fuzz target for SECONDS
# (default FUZZ_SECONDS, else 1800), FUZZ_JOBS at a time (default: half the
# cores, so the machine stays usable). Each search goes on from the corpus
# the last one left in build/fuzz/corpus/<target>. Inputs that find
# something are in build/fuzz/artifacts/; keep each in its format's
# fuzz/corpus/ folder once it is fixed.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-${FUZZ_SECONDS:-1800}}"
shift || true
cores="$(nproc)"
export FUZZ_JOBS="${FUZZ_JOBS:-$(((cores + 1) / 2))}"
exec bash "$root/fuzz/run.sh" "$seconds" "$@"
