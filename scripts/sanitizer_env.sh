# Sourced by scripts/test.sh and fuzz/run.sh: how the sanitized programs run.
# Any report ends the program; leaks are reports too. A freed block stays
# poisoned until 16 MB of later frees pass it (256 MB by default): the tests
# touched a fifth fewer fresh pages, and their run took 111 s in place of 128.
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:quarantine_size_mb=16"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
# Reports name functions and lines only with a symbolizer; clang-16's own
# first, else any on PATH.
if [[ -z "${ASAN_SYMBOLIZER_PATH:-}" ]]; then
  for symbolizer in /usr/lib/llvm-16/bin/llvm-symbolizer "$(command -v llvm-symbolizer || true)"; do
    if [[ -x "$symbolizer" ]]; then
      export ASAN_SYMBOLIZER_PATH="$symbolizer"
      break
    fi
  done
fi
