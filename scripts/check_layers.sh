#!/usr/bin/env bash
# Fails when a core library file includes a folder above its own (tests,
# which may reach across, are left out). The folders in order, each free to
# include those before it:
#   base < model < quota < adapters < index < archive < scan < engine < analysis
# One pass of grep and awk over the tree: a process per include line took
# minutes on a busy machine.
set -euo pipefail
cd "$(dirname "$0")/../core/src"

layers="base model quota adapters index archive scan engine analysis"

{ grep -rnHE --include="*.h" --include="*.cc" --exclude="*_test.cc" '^#include "[a-z_]+/' . || true; } | sort |
  awk -v layers="$layers" '
    BEGIN { n = split(layers, names, " "); for (i = 1; i <= n; i++) rank[names[i]] = i }
    {
      # ./FOLDER/.../file:LINE:#include "TARGET/..."
      sub(/^\.\//, "")
      file = $0; sub(/:[0-9]+:#include .*/, "", file)
      rest = substr($0, length(file) + 2)
      line = rest; sub(/:.*/, "", line)
      target = rest; sub(/^[0-9]+:#include "/, "", target); sub(/\/.*/, "", target)
      own = file; if (own !~ /\//) next; sub(/\/.*/, "", own)
      if (!(own in rank)) next
      if ((target in rank) && rank[target] > rank[own]) {
        printf "core/src/%s:%s: %s/ includes %s/\n", file, line, own, target > "/dev/stderr"
        bad = 1
      }
    }
    END {
      if (bad) { printf "upward includes found (order: %s)\n", layers > "/dev/stderr"; exit 1 }
    }'
