// A fresh home for one run of the application: the agents' folders where
// the agents keep them, holding the repository's fixture logs, the XDG
// folders, a login shell whose PATH holds a fake agent tool, and a fake
// curl so that nothing reaches the network.
#pragma once

#include <QProcessEnvironment>

#include <filesystem>

#include "testing/temp_env.h"

namespace lumivore::e2e {

class Home {
 public:
  Home();

  const std::filesystem::path& root() const { return dir_.path(); }
  std::filesystem::path home() const { return root() / "home"; }
  std::filesystem::path data_dir() const { return root() / "data/Lumivore"; }
  std::filesystem::path config_dir() const { return root() / "config"; }
  std::filesystem::path index() const { return data_dir() / "index.db"; }
  std::filesystem::path tool_log() const { return root() / "tool-log"; }
  // The fake agent tool prints `out` for a call whose arguments contain
  // `marker` (its system prompt, say), and the reply with the empty
  // marker for any other call.
  void reply(std::string_view marker, const std::string& out) const;
  // While held, the tool's calls wait before they answer.
  void hold_tool(bool held) const;
  // The tool's calls so far, one line of arguments each.
  std::string tool_calls() const;
  // The Claude session log the fixture copy holds.
  std::filesystem::path claude_log() const;

  // The application's environment: nothing of the caller's but the
  // sanitizers' options and the program search path.
  QProcessEnvironment environment() const;

 private:
  lumivore_core::testing::TempDir dir_;
};

}  // namespace lumivore::e2e
