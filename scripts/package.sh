#!/usr/bin/env bash
# Builds the Debian package of both programs:
# build/package/lumivore_<version>_<arch>.deb, installable with
# `apt install ./build/package/lumivore_*.deb`.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/setup.sh" >&2
build="$root/build/package"
source "$root/scripts/release_build.sh"
release_configure -DCMAKE_INSTALL_PREFIX=/usr
release_build lumivore lumivore-cli
if ! (cd "$build" && cpack -G DEB >"$build/cpack.log" 2>&1); then
  cat "$build/cpack.log" >&2
  exit 1
fi
ls "$build"/lumivore_*.deb
