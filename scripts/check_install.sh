#!/usr/bin/env bash
# bash scripts/check_install.sh BUILD: installs a configured build into a
# temporary DESTDIR under /usr and checks what lands there: exactly the
# expected files, a desktop entry and an AppStream file that validate, and an
# entry whose program and icon are among them.
set -euo pipefail
build=$1
stage="$(mktemp -d)"
trap 'rm -rf "$stage"' EXIT
DESTDIR="$stage" cmake --install "$build" --prefix /usr >"$stage.log" 2>&1 || { cat "$stage.log" >&2; rm -f "$stage.log"; exit 1; }
rm -f "$stage.log"

app_id=org.lumivore.Lumivore
expected=(usr/bin/lumivore usr/bin/lumivore-cli
  "usr/share/applications/$app_id.desktop" "usr/share/metainfo/$app_id.metainfo.xml"
  usr/share/doc/lumivore/LICENSE.icons)
for size in 16 22 24 32 48 64 128 256 512; do
  expected+=("usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png")
done
diff <(printf '%s\n' "${expected[@]}" | sort) <(cd "$stage" && find . -type f -o -type l | sed 's|^\./||' | sort) ||
  { echo "install: the installed files differ from the expected ones (< expected, > installed)" >&2; exit 1; }
for program in lumivore lumivore-cli; do
  [[ -x $stage/usr/bin/$program ]] || { echo "install: usr/bin/$program is not executable" >&2; exit 1; }
done

entry="$stage/usr/share/applications/$app_id.desktop"
desktop-file-validate "$entry"
appstreamcli validate --no-net "$stage/usr/share/metainfo/$app_id.metainfo.xml" >"$stage/validate.log" ||
  { cat "$stage/validate.log" >&2; exit 1; }
# The menu starts the program by name from PATH and shows the theme's icon.
grep -qx "Exec=lumivore" "$entry" || { echo "install: the entry does not start lumivore" >&2; exit 1; }
grep -qx "Icon=$app_id" "$entry" || { echo "install: the entry's icon is not $app_id" >&2; exit 1; }
echo "install: ${#expected[@]} files, desktop entry and metainfo valid"
