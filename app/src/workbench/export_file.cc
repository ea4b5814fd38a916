#include "workbench/export_file.h"

#include <fstream>
#include <system_error>

namespace lumivore::workbench {

ExportFormat export_format_for(const std::filesystem::path& chosen) {
  std::string ext = chosen.extension().string();
  for (char& c : ext) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return ext == ".htm" || ext == ".html" ? ExportFormat::Html : ExportFormat::Markdown;
}

bool write_all(std::ostream& out, std::string_view text) {
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  return static_cast<bool>(out);
}

lumivore_core::Result<void> write_export(const std::filesystem::path& path, std::string_view text,
                                         const ExportWriter& writer) {
  std::filesystem::path temp = path;
  temp += ".partial";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return lumivore_core::fail("cannot create " + temp.string());
    if (!writer(out, text) || !out.flush()) {
      out.close();
      std::error_code ignored;
      std::filesystem::remove(temp, ignored);
      return lumivore_core::fail("write failed");
    }
  }
  std::error_code ec;
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    std::error_code ignored;
    std::filesystem::remove(temp, ignored);
    return lumivore_core::fail("cannot replace the file: " + ec.message());
  }
  return {};
}

std::string export_failure_line(const std::filesystem::path& path, const lumivore_core::Error& error) {
  return "[export] " + path.string() + ": " + error.to_string();
}

}  // namespace lumivore::workbench
