// The logs a pass could not handle, listed under its summary.
#pragma once

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <span>

namespace lumivore_cli {

// "N {one or many}:", then "  FILE: REASON" for each kept failure (anything
// with a `file` and a `reason` text) and how many more were only counted.
template <class Failure>
void print_failures(std::uint64_t total, std::span<const Failure> kept, const char* one, const char* many) {
  if (total == 0) return;
  std::fprintf(stderr, "%" PRIu64 " %s:\n", total, total == 1 ? one : many);
  for (const Failure& f : kept) std::fprintf(stderr, "  %s: %s\n", f.file.c_str(), f.reason.c_str());
  if (total > kept.size()) std::fprintf(stderr, "  … and %" PRIu64 " more\n", total - kept.size());
}

}  // namespace lumivore_cli
