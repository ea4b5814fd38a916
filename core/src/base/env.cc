/*
 * Reads environment variables either plainly or under the "LUMIVORE_" prefix, with "QW_" as the
 * fallback; the two prefixed readers differ only in whether an empty value counts as set.
 */
#include "base/env.h"

#include <cstdlib>

namespace lumivore_core {

std::optional<std::string> getenv_str(std::string_view name) {
  const std::string key(name);
  const char* v = std::getenv(key.c_str());
  // Empty counts as absent here, unlike in getenv_present.
  if (v == nullptr || *v == '\0') return std::nullopt;
  return std::string(v);
}

std::optional<std::string> getenv_present(std::string_view name) {
  const std::string key(name);
  if (const char* v = std::getenv(key.c_str())) return std::string(v);
  return std::nullopt;
}

std::optional<std::string> env(std::string_view name) {
  if (auto v = getenv_present("LUMIVORE_" + std::string(name))) return v;
  return getenv_present("QW_" + std::string(name));
}

std::optional<std::string> env_path(std::string_view name) {
  if (auto v = getenv_str("LUMIVORE_" + std::string(name))) return v;
  return getenv_str("QW_" + std::string(name));
}

}  // namespace lumivore_core
