#include "workbench/export_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "testing/temp_env.h"

namespace lumivore::workbench {
namespace {

using lumivore_core::testing::TempDir;

std::string read(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(ExportFile, FormatFollowsTheChosenName) {
  const std::pair<const char*, ExportFormat> cases[] = {
      {"a.md", ExportFormat::Markdown}, {"a.HTM", ExportFormat::Html}, {"a.Html", ExportFormat::Html},
      {"a", ExportFormat::Markdown},    {"a.html.md", ExportFormat::Markdown},
  };
  for (const auto& [name, format] : cases) EXPECT_EQ(export_format_for(name), format) << name;
}

TEST(ExportFile, ReplacesTheFileWhole) {
  TempDir dir;
  const std::filesystem::path path = dir.path() / "a.md";
  ASSERT_TRUE(write_export(path, "old text"));
  ASSERT_TRUE(write_export(path, "new"));
  EXPECT_EQ(read(path), "new");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "a.md.partial"));
}

TEST(ExportFile, AFailedWriteLeavesTheOldFile) {
  TempDir dir;
  const std::filesystem::path path = dir.path() / "a.md";
  ASSERT_TRUE(write_export(path, "old text"));
  const auto halfway = [](std::ostream& out, std::string_view text) {
    write_all(out, text.substr(0, text.size() / 2));
    return false;
  };
  const auto result = write_export(path, "a much longer new text", halfway);
  ASSERT_FALSE(result);
  EXPECT_EQ(read(path), "old text");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "a.md.partial"));
  EXPECT_EQ(export_failure_line(path, result.error()).rfind("[export] " + path.string() + ": ", 0), 0u);
}

}  // namespace
}  // namespace lumivore::workbench
