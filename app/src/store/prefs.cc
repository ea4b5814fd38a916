#include "store/prefs.h"

#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "base/paths.h"
#include "base/private_files.h"

namespace lumivore::prefs {

using lumivore_core::json::Json;

namespace {
std::filesystem::path prefs_path() { return lumivore_core::paths::data_dir() / "ui.json"; }
}  // namespace

Json load() {
  std::string bytes;
  try {
    std::ifstream in(prefs_path(), std::ios::binary);
    if (!in) return Json::object();
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) return Json::object();
  } catch (const std::exception&) {
    // The stream library reports some read errors (a directory) by throwing.
    return Json::object();
  }
  auto parsed = lumivore_core::json::parse(bytes);
  return parsed ? std::move(parsed).value() : Json::object();
}

bool get_bool(const Json& document, std::string_view key) {
  return lumivore_core::json::get_bool(document, key).value_or(false);
}

void set_bool(std::string_view key, bool value) {
  Json document = load();
  // Null, and any top level that is not an object, become an object that
  // holds only this key, as an unreadable file does.
  if (!document.is_object()) document = Json::object();
  document[std::string(key)] = value;

  const std::filesystem::path path = prefs_path();
  // A failure shows when the file is written.
  (void)lumivore_core::private_files::create_dir(path.parent_path());
  lumivore_core::private_files::create_file(path);
  const std::string bytes = lumivore_core::json::pretty(document);
  errno = 0;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (out) out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (out) out.close();
  if (!out) {
    const int code = errno != 0 ? errno : EIO;
    std::cerr << "[prefs] " << path.string() << ": " << std::strerror(code) << '\n';
  }
}

}  // namespace lumivore::prefs
