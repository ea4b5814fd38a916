#!/usr/bin/env bash
# Runs the fuzz targets (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# for SECONDS each (default 3) over their seed corpora, FUZZ_JOBS targets at a
# time (default: one per core). A target <format>_parse and the target
# <format> share the seeds in fuzz/corpus/<format> and the dictionary
# fuzz/dict/<format>.dict; what a target found is kept in
# build/fuzz/corpus/<target> for its next run. Each target's output goes to
# build/fuzz/logs/<target>.log and one summary line per target to standard
# output; a failing target leaves its input in build/fuzz/artifacts/. Exits 1
# when any target fails.
#
# With FUZZ_UNCHANGED=replay (the test command's), a target whose program is
# byte for byte the one that last fuzzed without a finding only runs its seed
# corpus once: the code under it has not changed, it already ran what it
# found, and the search would start where it stopped.
#
#   fuzz/run.sh [SECONDS] [TARGET...]
#
# FUZZ_BUILD names a configured sanitizer build with LUMIVORE_FUZZ=ON whose
# targets are built (scripts/test.sh passes its own); without it, build/fuzz is
# configured with clang-16 and built here (nothing happens without clang++-16).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-3}"
shift || true
out="$root/build/fuzz"
build="${FUZZ_BUILD:-}"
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

# The targets: the arguments, else the list in fuzz/CMakeLists.txt.
if (($#)); then
  targets=("$@")
else
  mapfile -t targets <"$build/fuzz/targets.txt"
fi

mkdir -p "$out/logs" "$out/artifacts"
source "$root/scripts/sanitizer_env.sh"
# The targets write every input to files, below a scratch folder of this run
# (memory-backed where possible, much faster) that is removed at the end,
# also when a target crashed before removing its own.
base="${TMPDIR:-/tmp}"
if [[ -d /dev/shm && -w /dev/shm ]]; then base=/dev/shm; fi
scratch="$(mktemp -d "$base/lumivore-fuzz.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
export TMPDIR="$scratch"
mkdir -p "$out/fuzzed"
export FUZZ_ROOT="$root" FUZZ_BIN="$build/fuzz" FUZZ_OUT="$out" FUZZ_SECONDS="$seconds"
export FUZZ_UNCHANGED="${FUZZ_UNCHANGED:-fuzz}"

# One target: new inputs go to a scratch corpus, so the seeds in the tree
# stay as written; prints the target's summary line. fuzzed/<target> holds
# the checksum of the program that last fuzzed clean.
run_one() {
  local target="$1"
  local format="${target%_parse}"
  local program="$FUZZ_BIN/${target}_fuzz"
  local log="$FUZZ_OUT/logs/$target.log"
  local work="$FUZZ_OUT/corpus/$target"
  local stamp="$FUZZ_OUT/fuzzed/$target"
  local dict=()
  mkdir -p "$work"
  if [[ -f "$FUZZ_ROOT/fuzz/dict/$format.dict" ]]; then dict=(-dict="$FUZZ_ROOT/fuzz/dict/$format.dict"); fi
  local sum mode=fuzz
  sum="$(cksum <"$program")"
  if [[ $FUZZ_UNCHANGED == replay && -f $stamp && "$(cat "$stamp")" == "$sum" ]]; then mode=replay; fi
  local limit=(-max_total_time="$FUZZ_SECONDS") corpora=("$work" "$FUZZ_ROOT/fuzz/corpus/$format")
  if [[ $mode == replay ]]; then limit=(-runs=0) corpora=("$FUZZ_ROOT/fuzz/corpus/$format"); fi
  # The processor time the target used, for its speed on a core of its
  # own: on a busy machine its wall-clock time says little.
  local status=0 TIMEFORMAT='%U %S'
  { time "$program" "${limit[@]}" -timeout=30 -rss_limit_mb=2048 \
    -print_final_stats=1 "${dict[@]}" -artifact_prefix="$FUZZ_OUT/artifacts/$target-" \
    "${corpora[@]}" >"$log" 2>&1; } 2>"$log.cpu" || status=$?
  local runs cov rate
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)"
  rate="$(awk -v runs="${runs:-0}" 'NR == 1 && $1 + $2 > 0 { printf "%d", runs / ($1 + $2) }' "$log.cpu")"
  cov="$(grep -o 'cov: [0-9]*' "$log" | tail -n 1 | cut -d' ' -f2)"
  if ((status == 0)); then
    if [[ $mode == replay ]]; then
      printf 'fuzz %-23s ok      %9s seeds replayed, program unchanged\n' "$target" "${runs:-?}"
    else
      printf '%s\n' "$sum" >"$stamp"
      printf 'fuzz %-23s ok      %9s runs, %6s/s a core, coverage %s\n' "$target" "${runs:-?}" "${rate:-?}" \
        "${cov:-?}"
    fi
  else
    rm -f "$stamp"
    local what
    what="$(grep -m1 -oE 'ERROR: [A-Za-z]+: [a-z-]+|runtime error: .*|deadly signal|timeout|out-of-memory' "$log" | head -n 1 || true)"
    printf 'fuzz %-23s FAILED  %s (log: %s)\n' "$target" "${what:-exit $status}" "$log"
    return 1
  fi
}
export -f run_one

printf '%s\n' "${targets[@]}" | xargs -P "${FUZZ_JOBS:-$(nproc)}" -I{} bash -c 'run_one "$1"' _ {}
