#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config ccache lld
  clang-16 libclang-rt-16-dev libfuzzer-16-dev
  libsqlite3-dev libzstd-dev libmimalloc-dev libsimdjson-dev
  nlohmann-json3-dev libre2-dev libpcre2-dev libtbb-dev libcmark-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-declarative-dev qt6-declarative-dev-tools qt6-svg-dev
  qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-templates
  qml6-module-qtquick-layouts qml6-module-qtquick-window qml6-module-qtquick-shapes
  qml6-module-qtqml-workerscript qml6-module-qtqml-models qml6-module-qtquick-dialogs
  qml6-module-qt-labs-qmlmodels qml6-module-qt-labs-folderlistmodel qt6-translations-l10n
  fonts-noto-cjk fonts-noto-cjk-extra
  dbus-daemon
  xvfb xdotool imagemagick
  desktop-file-utils appstream dpkg-dev file
  curl
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
