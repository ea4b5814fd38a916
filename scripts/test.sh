#!/usr/bin/env bash
# Sets up the machine, builds everything once with clang-16, AddressSanitizer
# and UndefinedBehaviorSanitizer (the tests, the tools and the fuzz targets
# share that build), runs the fuzz targets, then every test entry whose
# programs or inputs changed since it last passed.
# The build's and the fuzzers' output go to logs under build/; what is printed
# is a line per step, what failed, and the test runner's summary last.
# LUMIVORE_TEST_JOBS caps the build's, the fuzzers' and the tests' parallel
# jobs (default: one per core).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/setup.sh"
bash "$root/scripts/check_layers.sh"
build="$root/build/test"
mkdir -p "$build"
jobs="${LUMIVORE_TEST_JOBS:-$(nproc)}"

# A compiler cache pays only across trees: in one tree the build already
# skips what did not change, and a fresh clone's empty cache made its build
# 28 s slower (each missed object hashed and stored). A caller that keeps a
# cache (CCACHE_DIR) has it used.
launcher=()
if [[ -n ${CCACHE_DIR:-} ]]; then
  source "$root/scripts/ccache_env.sh"
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

started=$SECONDS
# -O0: the sanitizers find as much, and the build takes half the time.
# lld links the sanitized programs three times faster; without position
# independence a test process starts without relocating its large image.
# Each test program is a few test entries, each running a share of its cases
# in one process: starting hundreds of sanitized processes was most of the
# tests' time.
# A unity build compiles a target's sources eight to a unit: the headers
# each source shares were most of what the build compiled (eight of the
# journal's sources took 13.9 s one by one, 5.8 s as one unit).
options=(-G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O0 -gline-tables-only"
  -DCMAKE_C_COMPILER=clang-16 -DCMAKE_CXX_COMPILER=clang++-16 -DCMAKE_EXE_LINKER_FLAGS="-fuse-ld=lld -no-pie"
  "${launcher[@]}" -DLUMIVORE_TEST_SHARDS=8 -DCMAKE_UNITY_BUILD=ON
  -DLUMIVORE_SANITIZE=ON -DLUMIVORE_FUZZ=ON -DLUMIVORE_TESTS=ON -DLUMIVORE_BENCH=ON)
# A configured tree regenerates itself when a CMakeLists.txt changes; cmake
# runs here only for a new tree or new options.
configured="$build/test-options.txt"
if [[ ! -f $build/build.ninja || ! -f $configured || "$(cat "$configured")" != "${options[*]}" ]]; then
  rm -f "$configured"
  if ! cmake -S "$root" -B "$build" "${options[@]}" >"$build/configure.log" 2>&1; then
    cat "$build/configure.log" >&2
    exit 1
  fi
  printf '%s' "${options[*]}" >"$configured"
fi
if ! cmake --build "$build" -j "$jobs" >"$build/build.log" 2>&1; then
  sed -n '/FAILED:/,$p' "$build/build.log" >&2
  echo "build: failed, see $build/build.log" >&2
  exit 1
fi
echo "build: $((SECONDS - started)) s, log in ${build#"$root"/}/build.log"

# The QML gate: any qmllint warning fails the run. The module's lint
# target's command (app/CMakeLists.txt writes it down) over a share of the
# files per job.
lint_log="$build/qmllint.log"
started=$SECONDS
mapfile -t lint_command <"$build/app/qmllint/options.txt"
mapfile -t lint_files <"$build/app/qmllint/files.txt"
share=$(((${#lint_files[@]} + jobs - 1) / jobs))
if ! (cd "$root/app" && printf '%s\n' "${lint_files[@]}" |
  xargs -d '\n' -n "$share" -P "$jobs" "${lint_command[@]}") >"$lint_log" 2>&1 || grep -q "Warning:" "$lint_log"; then
  cat "$lint_log" >&2
  echo "test: qmllint reported warnings" >&2
  exit 1
fi
echo "lint: $((SECONDS - started)) s"

source "$root/scripts/sanitizer_env.sh"
# The fuzzers first, so the test runner's summary closes the output. A
# target whose program did not change since it last fuzzed clean replays its
# corpus instead of searching again.
status=0
started=$SECONDS
FUZZ_BUILD="$build" FUZZ_JOBS="$jobs" FUZZ_UNCHANGED=replay bash "$root/fuzz/run.sh" || status=1
echo "fuzz: $((SECONDS - started)) s"
# An entry whose programs and inputs are byte for byte what it last passed
# on keeps that pass (scripts/test_passes.sh says what counts);
# LUMIVORE_TEST_ALL=1 runs every entry.
kept=()
mapfile -t kept < <(bash "$root/scripts/test_passes.sh" plan "$build" "$root")
if [[ ${LUMIVORE_TEST_ALL:-0} == 1 ]]; then kept=(); fi
total="$(wc -l <"$build/test-passes/keys.tsv")"
if ((${#kept[@]} == total)); then
  echo "tests: all $total entries unchanged since they passed, none run (LUMIVORE_TEST_ALL=1 runs them)"
  exit "$status"
fi
skip=()
if ((${#kept[@]})); then
  echo "tests: ${#kept[@]} of $total entries unchanged since they passed, not run again"
  skip=(-E "^($(IFS='|'; echo "${kept[*]}"))\$")
fi
# Only what did not pass, and the summary.
ctest --test-dir "$build" --output-on-failure --timeout 600 -j "$jobs" "${skip[@]}" | tee "$build/ctest.log" |
  grep -vE '^ +Start +[0-9]+: |^ *[0-9]+/[0-9]+ Test +#[0-9]+: .* Passed +[0-9.]+ sec$' || status=1
bash "$root/scripts/test_passes.sh" record "$build" "$build/ctest.log"
exit "$status"
