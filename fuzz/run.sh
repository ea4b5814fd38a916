#!/usr/bin/env bash
# Builds the fuzz targets with clang-16 (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) in build/fuzz and runs each for a short fixed
# time over its seed corpus. Does nothing when clang++-16 is missing.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
if ! command -v clang++-16 >/dev/null 2>&1; then
  echo "fuzz: clang++-16 not found, skipped" >&2
  exit 0
fi
build="$root/build/fuzz"
CC=clang-16 CXX=clang++-16 cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DLUMIVORE_FUZZ=ON -DLUMIVORE_SANITIZE=ON -DLUMIVORE_TESTS=OFF >/dev/null
cmake --build "$build" --target claude_fuzz codex_fuzz

export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
for target in claude codex; do
  # New inputs go to a scratch corpus; the seeds in the tree stay as written.
  work="$build/corpus/$target"
  mkdir -p "$work"
  "$build/fuzz/${target}_fuzz" -max_total_time=30 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$build/${target}-" "$work" "$root/fuzz/corpus/$target"
done
