#include "model/text.h"

#include "base/utf8.h"

namespace lumivore_core::model {

std::string clip(std::string_view text, std::size_t n) {
  const std::size_t cut = utf8::prefix_bytes(text, n);
  if (cut >= text.size()) return std::string(text);
  std::string out(text.substr(0, cut));
  out += "\xE2\x80\xA6";
  return out;
}

std::string project_name(const std::filesystem::path& path) {
  // Walk the components: a trailing separator yields an empty last
  // component in std::filesystem, which we pass over.
  std::string last;
  bool have = false;
  for (const auto& part : path) {
    const std::string& s = part.native();
    if (s.empty() || s == "/" || s == ".") continue;
    last = s;
    have = true;
  }
  if (!have || last == "..") return {};
  return utf8::lossy(last);
}

std::string project_name(std::string_view path) { return project_name(std::filesystem::path(std::string(path))); }

}  // namespace lumivore_core::model
