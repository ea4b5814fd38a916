// Writing a session export where the user chose: the format follows the
// chosen name, and the file is replaced only by a whole new one.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>

#include "base/error.h"

namespace lumivore::workbench {

enum class ExportFormat : std::uint8_t { Markdown, Html };

// ".htm" and ".html" in any letter case give HTML, every other name Markdown,
// whichever export action asked.
ExportFormat export_format_for(const std::filesystem::path& chosen);

// Puts the text into the stream; tests fail it partway.
using ExportWriter = std::function<bool(std::ostream& out, std::string_view text)>;
bool write_all(std::ostream& out, std::string_view text);

// Writes a sibling temporary file and renames it over `path`, so a failed
// write leaves the old file whole.
lumivore_core::Result<void> write_export(const std::filesystem::path& path, std::string_view text,
                                         const ExportWriter& writer = write_all);

// The line printed on stderr for a failed export: "[export] {path}: {error}".
std::string export_failure_line(const std::filesystem::path& path, const lumivore_core::Error& error);

}  // namespace lumivore::workbench
