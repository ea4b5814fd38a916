// Appending user prompts to a Claude Code log of a corpus, as an agent
// writes while the application watches.
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace lumivore_bench {

// The first main session log (not a sub-agent's) with a plain user prompt
// to copy, and that prompt.
struct AppendTarget {
  std::filesystem::path log;
  nlohmann::json prompt;
};

inline std::optional<AppendTarget> find_append_target(const std::filesystem::path& corpus) {
  namespace fs = std::filesystem;
  for (const auto& entry : fs::recursive_directory_iterator(corpus / "projects")) {
    if (entry.path().extension() != ".jsonl" || entry.path().parent_path().filename() == "subagents") continue;
    std::ifstream in(entry.path());
    std::string line;
    while (std::getline(in, line)) {
      auto row = nlohmann::json::parse(line, nullptr, false);
      if (row.is_object() && row.value("type", "") == "user" && row["message"]["content"].is_string()) {
        return AppendTarget{entry.path(), std::move(row)};
      }
    }
  }
  return std::nullopt;
}

// Appends a copy of the target's prompt with `text` and a uuid of its own:
// `uuid_group` (four hex digits) keeps one benchmark's lines apart from
// another's, `round` numbers them.
inline void append_prompt(const AppendTarget& target, const char* uuid_group, int round, const std::string& text) {
  nlohmann::json prompt = target.prompt;
  char uuid[48];
  std::snprintf(uuid, sizeof uuid, "00000000-0000-4000-%s-%012d", uuid_group, round + 1);
  prompt["uuid"] = uuid;
  prompt["message"]["content"] = text;
  std::ofstream(target.log, std::ios::app) << prompt.dump() << '\n';
}

}  // namespace lumivore_bench
