#include "base/live_link.h"

namespace lumivore_core::links {
namespace {

bool starts_with_caseless(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    // Only the target is lowered, so every prefix must be given in lowercase.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

}  // namespace

bool live(std::string_view target) {
  for (std::string_view web : {"http://", "https://"}) {
    if (!starts_with_caseless(target, web)) continue;
    const std::string_view rest = target.substr(web.size());
    return !rest.empty() && rest.front() != '/' && rest.front() != '?' && rest.front() != '#';
  }
  return starts_with_caseless(target, "mailto:") && target.size() > 7;
}

}  // namespace lumivore_core::links
