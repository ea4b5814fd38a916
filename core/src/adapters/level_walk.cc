/*
 * Walks a directory tree depth-first with an explicit stack of iterators, passing each regular
 * file and its depth to a callback; files_at_level keeps the files at one exact depth.
 */
#include "adapters/level_walk.h"

namespace lumivore_core::adapters {

void walk_files(const std::filesystem::path& root, FileCallback callback, std::size_t max_level) {
  namespace fs = std::filesystem;
  // Level 0 admits no entries, so nothing is listed.
  if (max_level == 0) return;
  std::error_code ec;
  // An explicit stack rather than recursive_directory_iterator: an
  // unreadable directory then costs only its own entries.
  std::vector<fs::directory_iterator> stack;
  stack.emplace_back(root, ec);
  if (ec) return;
  while (!stack.empty()) {
    fs::directory_iterator& top = stack.back();
    if (top == fs::directory_iterator()) {
      stack.pop_back();
      continue;
    }
    const fs::path path = top->path();
    const fs::file_status status = top->symlink_status(ec);
    const std::size_t level = stack.size();
    // With symlink_status a link, even to a directory, is neither descended into nor reported.
    const bool descend = !ec && level < max_level && fs::is_directory(status);
    if (!ec && fs::is_regular_file(status)) callback(path, level);
    top.increment(ec);
    // A failed step drops the rest of this directory only.
    if (ec) stack.pop_back();
    if (descend) {
      // The child goes on top, so its entries come before the parent's remaining ones.
      fs::directory_iterator child(path, ec);
      if (!ec) stack.push_back(std::move(child));
    }
  }
}

// Passing the level as the limit stops descent below it; level 0 gives nothing.
std::vector<std::filesystem::path> files_at_level(const std::filesystem::path& root, std::size_t level) {
  std::vector<std::filesystem::path> out;
  walk_files(
      root,
      [&](const std::filesystem::path& path, std::size_t at) {
        if (at == level) out.push_back(path);
      },
      level);
  return out;
}

}  // namespace lumivore_core::adapters
