#!/usr/bin/env bash
# Fails when a core library file includes a folder above its own (tests,
# which may reach across, are left out). The folders in order, each free to
# include those before it:
#   base < model < quota < adapters < index < archive < scan < engine < analysis
set -euo pipefail
cd "$(dirname "$0")/../core/src"

layers=(base model quota adapters index archive scan engine analysis)
rank() {
  local i
  for i in "${!layers[@]}"; do
    if [[ ${layers[$i]} == "$1" ]]; then echo "$i"; return; fi
  done
  echo -1
}

status=0
while IFS= read -r file; do
  own=$(rank "${file%%/*}")
  [[ $own -ge 0 ]] || continue
  while IFS= read -r line; do
    target=$(sed -E 's/^[0-9]+:#include "([a-z_]+)\/.*/\1/' <<<"$line")
    theirs=$(rank "$target")
    if [[ $theirs -gt $own ]]; then
      echo "core/src/$file:${line%%:*}: ${file%%/*}/ includes ${target}/" >&2
      status=1
    fi
  done < <(grep -nE '^#include "[a-z_]+/' "$file" || true)
done < <(find . \( -name "*.h" -o -name "*.cc" \) ! -name "*_test.cc" | sed 's|^\./||' | sort)

if [[ $status -ne 0 ]]; then
  echo "upward includes found (order: ${layers[*]})" >&2
fi
exit "$status"
