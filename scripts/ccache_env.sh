# Sourced by scripts/test.sh and fuzz/run.sh: the compiler cache lives in the
# build tree unless the caller keeps one elsewhere.
export CCACHE_DIR="${CCACHE_DIR:-$root/build/ccache}"
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"
# Precompiled headers come from the cache only with these.
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
# On a miss ccache would run the preprocessor once more to key the result;
# the compiler's own dependency file serves instead (without it a missed
# app file compiled 40% slower than with no cache at all).
export CCACHE_DEPEND="${CCACHE_DEPEND:-1}"
