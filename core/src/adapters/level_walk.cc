#include "adapters/level_walk.h"

namespace lumivore_core::adapters {

std::vector<std::filesystem::path> files_at_level(const std::filesystem::path& root, std::size_t level) {
  namespace fs = std::filesystem;
  std::vector<fs::path> out;
  if (level == 0) return out;
  std::error_code ec;
  std::vector<fs::directory_iterator> stack;
  stack.emplace_back(root, ec);
  if (ec) return out;
  while (!stack.empty()) {
    fs::directory_iterator& top = stack.back();
    if (top == fs::directory_iterator()) {
      stack.pop_back();
      continue;
    }
    const fs::path path = top->path();
    const fs::file_status status = top->symlink_status(ec);
    const std::size_t depth = stack.size();
    const bool descend = !ec && depth < level && fs::is_directory(status);
    if (!ec && depth == level && fs::is_regular_file(status)) out.push_back(path);
    top.increment(ec);
    if (ec) stack.pop_back();
    if (descend) {
      fs::directory_iterator child(path, ec);
      if (!ec) stack.push_back(std::move(child));
    }
  }
  return out;
}

}  // namespace lumivore_core::adapters
