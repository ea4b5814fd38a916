# Sourced by scripts/run.sh and scripts/package.sh: configures an optimised
# build in $build (compiled as unity units of eight sources, as the test build
# is: most of what each source compiles is the headers it shares with the
# others) and builds the targets given to release_build, showing a line per
# step; the compiler's messages are shown only when a step failed.
release_configure() {
  mkdir -p "$build"
  if ! cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
    -DCMAKE_UNITY_BUILD=ON -DLUMIVORE_TESTS=OFF -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON "$@" \
    >"$build/configure.log" 2>&1; then
    cat "$build/configure.log" >&2
    exit 1
  fi
}

release_build() {
  local status=0
  cmake --build "$build" --target "$@" 2>&1 | tee "$build/build.log" |
    { grep --line-buffered -E '^\[[0-9]+/[0-9]+\]' || true; } >&2 || status=$?
  if ((status)); then
    sed -n '/FAILED:/,$p' "$build/build.log" >&2
    echo "build: failed, see $build/build.log" >&2
    exit 1
  fi
}
