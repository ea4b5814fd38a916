#include "workbench/export_file.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <cerrno>
#include <fstream>
#include <system_error>

#include "base/unique_fd.h"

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
  // A name of our own beside the target: a file that happens to be called
  // "<chosen>.partial" is never touched.
  std::string name = path.string() + ".XXXXXX";
  const lumivore_core::UniqueFd made(::mkstemp(name.data()));
  if (!made) return lumivore_core::fail("cannot create a file beside it: " + lumivore_core::os_error_text(errno));
  const std::filesystem::path temp = name;
  // mkstemp makes it private to us; an export is an ordinary file.
  ::fchmod(made.get(), 0644);
  const auto drop = [&temp] {
    std::error_code ignored;
    std::filesystem::remove(temp, ignored);
  };
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) {
      drop();
      return lumivore_core::fail("cannot write " + temp.string());
    }
    errno = 0;
    if (!writer(out, text) || !out.flush()) {
      // The system's reason, as the stream leaves it ("No space left on device").
      const int reason = errno;
      out.close();
      drop();
      return lumivore_core::fail(reason != 0 ? "write failed: " + lumivore_core::os_error_text(reason)
                                             : std::string("write failed"));
    }
  }
  std::error_code ec;
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    drop();
    return lumivore_core::fail("cannot replace the file: " + ec.message());
  }
  return {};
}

std::string export_failure_line(const std::filesystem::path& path, const lumivore_core::Error& error) {
  return "[export] " + path.string() + ": " + error.to_string();
}

}  // namespace lumivore::workbench
