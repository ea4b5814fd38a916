#!/usr/bin/env bash
# Fails when a file includes a folder above its own, in the core library and
# in the desktop application (tests and their helpers, which may reach
# across, are left out), or when a folder has no place in its tree's order.
# The folders in order, each free to include those before it:
core_layers="base model quota adapters index archive scan engine analysis"
# The application: shared pieces, the back end (store) and the tray item,
# what every view shares (views), the views, the composition root (shell),
# then the demo data and the screenshot tool, which only tests and tools link.
app_layers="format jobs theme style paint assets commands controls window app_state store tray views
  ai workbench context dashboard overview journal ask settings guide shell testing shot"
# One pass of grep and awk over each tree: a process per include line took
# minutes on a busy machine.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

# check TREE LAYERS: includes of a folder of TREE that is not in LAYERS (the
# other tree's, e.g. the app's of the core) are not this tree's to order.
check() {
  local tree=$1 layers folder
  layers=$(echo $2)
  for folder in "$root/$tree"/*/; do
    folder=$(basename "$folder")
    if [[ " $layers " != *" $folder "* ]]; then
      echo "$tree/$folder/ has no place in the order: $layers" >&2
      return 1
    fi
  done
  (cd "$root/$tree" && { grep -rnHE --include="*.h" --include="*.cc" --exclude="*_test.cc" --exclude="*test*.h" \
    '^#include "[a-z_]+/' . || true; }) | sort |
    awk -v layers="$layers" -v tree="$tree" '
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
          printf "%s/%s:%s: %s/ includes %s/\n", tree, file, line, own, target > "/dev/stderr"
          bad = 1
        }
      }
      END {
        if (bad) { printf "upward includes found in %s (order: %s)\n", tree, layers > "/dev/stderr"; exit 1 }
      }'
}

status=0
check core/src "$core_layers" || status=1
[[ ! -d $root/app/src ]] || check app/src "$app_layers" || status=1
exit $status
