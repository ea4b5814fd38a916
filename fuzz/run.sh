#!/usr/bin/env bash
# Builds the fuzz targets with clang-16 (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) in build/fuzz and runs each for SECONDS
# (default 5) over its seed corpus, FUZZ_JOBS targets at a time (default:
# one per core). Each target's output goes to build/fuzz/logs/<target>.log
# and one summary line per target to standard output; a failing target
# leaves its input in build/fuzz/artifacts/. Exits 1 when any target fails.
# Does nothing when clang++-16 is missing.
#
#   fuzz/run.sh [SECONDS] [TARGET...]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
if ! command -v clang++-16 >/dev/null 2>&1; then
  echo "fuzz: clang++-16 not found, skipped" >&2
  exit 0
fi
seconds="${1:-5}"
shift || true
build="$root/build/fuzz"

launcher=()
if command -v ccache >/dev/null 2>&1; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
CC=clang-16 CXX=clang++-16 cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DLUMIVORE_FUZZ=ON -DLUMIVORE_SANITIZE=ON -DLUMIVORE_TESTS=OFF "${launcher[@]}" >/dev/null
if ! cmake --build "$build" --target fuzz_targets >"$build/build.log" 2>&1; then
  tail -n 30 "$build/build.log" >&2
  echo "fuzz: build failed (log: $build/build.log)" >&2
  exit 1
fi

# The targets: the arguments, else the list in fuzz/CMakeLists.txt.
if (($#)); then
  targets=("$@")
else
  read -r -a targets <<<"$(sed -n '/^set(LUMIVORE_FUZZ_TARGETS/,/)/p' "$root/fuzz/CMakeLists.txt" |
    sed 's/set(LUMIVORE_FUZZ_TARGETS//; s/)//' | tr '\n' ' ')"
fi

mkdir -p "$build/logs" "$build/artifacts"
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
# Reports name functions and lines only with a symbolizer, found by its own
# name (not through a link of another name).
if [[ -z "${ASAN_SYMBOLIZER_PATH:-}" ]]; then
  for s in llvm-symbolizer-16 llvm-symbolizer; do
    if command -v "$s" >/dev/null 2>&1; then
      export ASAN_SYMBOLIZER_PATH="$(readlink -f "$(command -v "$s")")"
      break
    fi
  done
fi
# The targets write every input to files, below a scratch folder of this run
# (memory-backed where possible, much faster) that is removed at the end,
# also when a target crashed before removing its own.
base="${TMPDIR:-/tmp}"
if [[ -d /dev/shm && -w /dev/shm ]]; then base=/dev/shm; fi
scratch="$(mktemp -d "$base/lumivore-fuzz.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
export TMPDIR="$scratch"
export FUZZ_ROOT="$root" FUZZ_BUILD="$build" FUZZ_SECONDS="$seconds"

# One target: new inputs go to a scratch corpus, so the seeds in the tree
# stay as written; prints the target's summary line.
run_one() {
  local target="$1"
  local log="$FUZZ_BUILD/logs/$target.log"
  local work="$FUZZ_BUILD/corpus/$target"
  local dict=()
  mkdir -p "$work"
  if [[ -f "$FUZZ_ROOT/fuzz/dict/$target.dict" ]]; then dict=(-dict="$FUZZ_ROOT/fuzz/dict/$target.dict"); fi
  local status=0
  "$FUZZ_BUILD/fuzz/${target}_fuzz" -max_total_time="$FUZZ_SECONDS" -timeout=30 -rss_limit_mb=2048 \
    -print_final_stats=1 "${dict[@]}" -artifact_prefix="$FUZZ_BUILD/artifacts/$target-" \
    "$work" "$FUZZ_ROOT/fuzz/corpus/$target" >"$log" 2>&1 || status=$?
  local runs cov
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)"
  cov="$(grep -o 'cov: [0-9]*' "$log" | tail -n 1 | cut -d' ' -f2)"
  if ((status == 0)); then
    printf 'fuzz %-18s ok      %8s runs, coverage %s\n' "$target" "${runs:-?}" "${cov:-?}"
  else
    local what
    what="$(grep -m1 -oE 'ERROR: [A-Za-z]+: [a-z-]+|runtime error: .*|deadly signal|timeout|out-of-memory' "$log" | head -n 1 || true)"
    printf 'fuzz %-18s FAILED  %s (log: %s)\n' "$target" "${what:-exit $status}" "$log"
    return 1
  fi
}
export -f run_one

printf '%s\n' "${targets[@]}" | xargs -P "${FUZZ_JOBS:-$(nproc)}" -I{} bash -c 'run_one "$1"' _ {}
