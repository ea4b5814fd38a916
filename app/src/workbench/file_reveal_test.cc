/*
 * Checks which file a session path reveals, including store paths with "#" ids, and which paths
 * open_directory refuses. A relative path, a plain file, a missing directory and shell-like text
 * must all return false.
 */
#include "workbench/file_reveal.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/temp_env.h"

namespace lumivore::workbench {
namespace {

using lumivore_core::testing::TempDir;
using lumivore_core::testing::write_file;

TEST(FileReveal, ASessionInsideAnotherStoreShowsTheStoreFile) {
  TempDir dir;
  write_file(dir / "log.jsonl", "{}");
  write_file(dir / "state.vscdb", "");
  write_file(dir / "odd#name", "");
  struct Case {
    std::string path;
    std::string shown;
  };
  // "#a#b" is cut at the last "#", and a missing path with no "#" comes back unchanged.
  const Case cases[] = {
      {(dir / "log.jsonl").string(), (dir / "log.jsonl").string()},
      {(dir / "state.vscdb").string() + "#abc", (dir / "state.vscdb").string()},
      {(dir / "state.vscdb").string() + "#a#b", (dir / "state.vscdb#a").string()},
      // A file whose own name holds "#" is itself.
      {(dir / "odd#name").string(), (dir / "odd#name").string()},
      {(dir / "missing.jsonl").string(), (dir / "missing.jsonl").string()},
  };
  for (const Case& c : cases) EXPECT_EQ(reveal_target(c.path).string(), c.shown) << c.path;
}

TEST(FileReveal, OnlyAnExistingAbsoluteDirectoryIsOpened) {
  TempDir dir;
  write_file(dir / "file", "");
  for (const std::string& path : {std::string(), std::string("relative/dir"), (dir / "file").string(),
                                  (dir / "missing").string(), std::string("$(touch x)")}) {
    EXPECT_FALSE(open_directory(path)) << path;
  }
}

}  // namespace
}  // namespace lumivore::workbench
