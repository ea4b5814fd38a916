#!/usr/bin/env bash
# Which test entries can keep their last pass instead of running again.
#
#   test_passes.sh plan BUILD ROOT     prints the entries to keep, one a line
#   test_passes.sh record BUILD LOG    notes the entries that passed in LOG
#                                      (CTest's output), forgets those that
#                                      ran and did not
#
# An entry keeps its pass while everything it runs on is byte for byte what
# it passed on: its program and the programs it starts (REQUIRED_FILES), its
# command line, environment and folder, every file of the tree but the C++
# sources (those reach it only through the programs), the sanitizer options,
# the installed packages, and the day (a test that reads the clock gets a
# new day to fail on). A fresh tree keeps nothing.
set -euo pipefail
mode="$1"
build="$2"
passes="$build/test-passes"
mkdir -p "$passes"

stamp() { printf '%s/%s' "$passes" "${1//\//%}"; }

plan() {
  local root="$1"
  # A plan that fails leaves no keys behind for the run to go by.
  rm -f "$passes/keys.tsv"
  ctest --test-dir "$build" --show-only=json-v1 >"$passes/tests.json"
  cmake -DTESTS="$passes/tests.json" -DOUT="$passes/entries.tsv" -P "$root/scripts/test_entries.cmake"
  local common
  common="$(
    {
      (cd "$root" && find . \( -path ./build -o -path ./.git \) -prune -o -type f \
        \( -path '*testdata*' -o \! \( -name '*.cc' -o -name '*.h' \) \) -print0 |
        sort -z | xargs -0 md5sum)
      printf '%s\n' "${ASAN_OPTIONS:-}" "${UBSAN_OPTIONS:-}" "${LSAN_OPTIONS:-}" "$(date -u +%F)"
      md5sum </var/lib/dpkg/status 2>/dev/null || true
    } | md5sum | cut -d' ' -f1
  )"
  # Each program once, side by side: the sanitized ones are large.
  declare -A sums=()
  local sum file
  while read -r sum file; do sums["$file"]="$sum"; done < <(
    cut -f3 "$passes/entries.tsv" | tr '|' '\n' | sort -u |
      xargs -d '\n' -r -P "$(nproc)" -n 1 sh -c 'md5sum "$1" 2>/dev/null || echo "missing $1"' _
  )
  : >"$passes/keys.tsv"
  local name how files key
  local -a list
  while IFS=$'\t' read -r name how files; do
    IFS='|' read -r -a list <<<"$files"
    key="$common $how"
    for file in "${list[@]}"; do key+=" ${sums[$file]:-missing}"; done
    key="$(printf '%s' "$key" | md5sum | cut -d' ' -f1)"
    printf '%s\t%s\n' "$name" "$key" >>"$passes/keys.tsv"
    if [[ -f "$(stamp "$name")" && "$(cat "$(stamp "$name")")" == "$key" ]]; then printf '%s\n' "$name"; fi
  done <"$passes/entries.tsv"
}

record() {
  local log="$1" name key
  while IFS=$'\t' read -r name key; do
    if grep -qE "^ *[0-9]+/[0-9]+ Test +#[0-9]+: ${name} \.+ +Passed " "$log"; then
      printf '%s\n' "$key" >"$(stamp "$name")"
    elif grep -qE "Test +#[0-9]+: ${name} " "$log"; then
      rm -f "$(stamp "$name")"
    fi
  done <"$passes/keys.tsv"
}

case "$mode" in
  plan) plan "$3" ;;
  record) record "$3" ;;
  *) echo "test_passes.sh: unknown mode $mode" >&2; exit 2 ;;
esac
