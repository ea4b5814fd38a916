#!/usr/bin/env bash
# Runs every fuzz target (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# for a short fixed time over its seed corpus, several at once, and prints one
# line per target; each target's whole output goes to build/fuzz/<target>.log.
#
#   fuzz/run.sh [BUILD]   BUILD: a configured sanitizer build with LUMIVORE_FUZZ=ON
#                         (scripts/test.sh passes its own); without it, build/fuzz
#                         is configured with clang-16 and built here.
# FUZZ_SECONDS (default 5) is each target's time; FUZZ_JOBS (default the number
# of cores) how many run at once. Does nothing when clang++-16 is missing.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="$root/build/fuzz"
build="${1:-}"
mkdir -p "$out"
if [[ -z "$build" ]]; then
  if ! command -v clang++-16 >/dev/null 2>&1; then
    echo "fuzz: clang++-16 not found, skipped" >&2
    exit 0
  fi
  build="$out"
  tools=()  # the compiler cache and the faster linker, where installed
  if command -v ccache >/dev/null 2>&1; then
    source "$root/scripts/ccache_env.sh"
    tools=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  fi
  if command -v ld.lld >/dev/null 2>&1; then tools+=(-DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld); fi
  CC=clang-16 CXX=clang++-16 cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DLUMIVORE_FUZZ=ON -DLUMIVORE_SANITIZE=ON -DLUMIVORE_TESTS=OFF "${tools[@]}" >/dev/null
  if ! cmake --build "$build" --target fuzz_targets >"$out/build.log" 2>&1; then
    sed -n '/FAILED:/,$p' "$out/build.log" >&2
    echo "fuzz: build failed, see $out/build.log" >&2
    exit 1
  fi
fi
mapfile -t targets <"$build/fuzz/targets.txt"

source "$root/scripts/sanitizer_env.sh"
export FUZZ_SECONDS="${FUZZ_SECONDS:-5}" FUZZ_ROOT="$root" FUZZ_BIN="$build/fuzz" FUZZ_OUT="$out"

# One target: its run goes to its log; the line it prints says how it went.
run_one() {
  local target="$1"
  local log="$FUZZ_OUT/$target.log" work="$FUZZ_OUT/corpus/$target"
  # New inputs go to a scratch corpus; the seeds in the tree stay as written.
  mkdir -p "$work"
  if "$FUZZ_BIN/${target}_fuzz" -max_total_time="$FUZZ_SECONDS" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$FUZZ_OUT/$target-" "$work" "$FUZZ_ROOT/fuzz/corpus/$target" \
    >"$log" 2>&1; then
    local runs
    runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")"
    echo "fuzz $target: ok, ${runs:-?} runs in ${FUZZ_SECONDS} s"
  else
    echo "fuzz $target: FAILED, see $log"
    return 1
  fi
}
export -f run_one

# xargs fails when any target failed, after every target ran.
printf '%s\n' "${targets[@]}" | xargs -P "${FUZZ_JOBS:-$(nproc)}" -I{} bash -c 'run_one "$1"' _ {} | sort
