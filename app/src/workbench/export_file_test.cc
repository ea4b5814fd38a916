/*
 * Tests the export writer: the format chosen from the file's extension, whole-file replacement
 * through a temporary sibling, and failures that leave the directory and any old export as they
 * were. Failing writers are passed as write_export's third argument. Each one writes part of the
 * text and then returns false.
 */
#include "workbench/export_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <sstream>

#include "testing/temp_env.h"

namespace lumivore::workbench {
namespace {

using lumivore_core::testing::TempDir;

// Reads the whole file as bytes, so the tests compare exact contents.
std::string read(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Only the last extension counts, and letter case is ignored. "a.html.md" ends in ".md", so it
// stays Markdown, and "a", with no extension, is Markdown too.
TEST(ExportFile, FormatFollowsTheChosenName) {
  const std::pair<const char*, ExportFormat> cases[] = {
      {"a.md", ExportFormat::Markdown}, {"a.HTM", ExportFormat::Html}, {"a.Html", ExportFormat::Html},
      {"a", ExportFormat::Markdown},    {"a.html.md", ExportFormat::Markdown},
  };
  for (const auto& [name, format] : cases) EXPECT_EQ(export_format_for(name), format) << name;
}

// Two writes go to one path, and the second, shorter text must replace the first entirely, with no
// leftover tail of "old text".
TEST(ExportFile, ReplacesTheFileWhole) {
  TempDir dir;
  const std::filesystem::path path = dir.path() / "a.md";
  ASSERT_TRUE(write_export(path, "old text"));
  ASSERT_TRUE(write_export(path, "new"));
  EXPECT_EQ(read(path), "new");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "a.md.partial"));
}

// A file that happens to be named as a temporary one is left alone, and
// nothing of the write stays beside the export.
TEST(ExportFile, ANeighbourNamedPartialIsNeverTouched) {
  TempDir dir;
  const std::filesystem::path path = dir.path() / "a.md";
  {
    std::ofstream(dir.path() / "a.md.partial") << "mine";
  }
  ASSERT_TRUE(write_export(path, "new"));
  EXPECT_EQ(read(path), "new");
  EXPECT_EQ(read(dir.path() / "a.md.partial"), "mine");
  // Exactly two entries, the export and the neighbour, show that the temporary file was renamed
  // away and nothing else was created.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 2);
}

// A write the system refuses names its reason.
TEST(ExportFile, AFullDiskNamesTheSystemsReason) {
  TempDir dir;
  // Writes one byte, then reports failure with errno set as a full disk would. write_export reads
  // errno right after the writer returns.
  const auto full = [](std::ostream& out, std::string_view text) {
    write_all(out, text.substr(0, 1));
    errno = ENOSPC;
    return false;
  };
  const auto result = write_export(dir.path() / "a.md", "text", full);
  ASSERT_FALSE(result);
  EXPECT_NE(result.error().to_string().find("No space left on device"), std::string::npos) << result.error().to_string();
  // Zero entries: the temporary file is removed and, as there was no earlier export, no target
  // file exists either.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 0);
}

TEST(ExportFile, AFailedWriteLeavesTheOldFile) {
  TempDir dir;
  const std::filesystem::path path = dir.path() / "a.md";
  ASSERT_TRUE(write_export(path, "old text"));
  // For the 22-character text this writes the first 11 bytes, "a much long", and then fails.
  const auto halfway = [](std::ostream& out, std::string_view text) {
    write_all(out, text.substr(0, text.size() / 2));
    return false;
  };
  const auto result = write_export(path, "a much longer new text", halfway);
  ASSERT_FALSE(result);
  EXPECT_EQ(read(path), "old text");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "a.md.partial"));
  // rfind with position 0 checks only that the line starts with the "[export] {path}: " prefix,
  // whatever the error text is.
  EXPECT_EQ(export_failure_line(path, result.error()).rfind("[export] " + path.string() + ": ", 0), 0u);
}

}  // namespace
}  // namespace lumivore::workbench
