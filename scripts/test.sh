#!/usr/bin/env bash
# Sets up the machine, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/setup.sh"
build="$root/build/test"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
  -DLUMIVORE_SANITIZE=ON -DLUMIVORE_TESTS=ON -DLUMIVORE_BENCH=ON >/dev/null
cmake --build "$build"
# The QML gate: any qmllint warning fails the run.
lint_log="$build/qmllint.log"
if ! cmake --build "$build" --target lumivore_app_qmllint >"$lint_log" 2>&1 || grep -q "Warning:" "$lint_log"; then
  cat "$lint_log" >&2
  echo "test: qmllint reported warnings" >&2
  exit 1
fi
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
# Only system libraries are suppressed (fontconfig, D-Bus, Mesa).
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
# The fuzzers first, so the test runner's summary closes the output.
if [[ -x "$root/fuzz/run.sh" ]]; then bash "$root/fuzz/run.sh"; fi
(cd "$build" && ctest --output-on-failure --timeout 600 -j "$(nproc)")
