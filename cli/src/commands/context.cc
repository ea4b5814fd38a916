#include "commands/context.h"

#include <chrono>
#include <cstdio>
#include <string>

#include "analysis/context.h"
#include "index/reader.h"
#include "format.h"
#include "output.h"
#include "base/utf8.h"

namespace lumivore_cli {

namespace context = lumivore_core::context;
using lumivore_core::Result;
using lumivore_core::fail;

namespace {

constexpr const char* kPartLabels[context::kParts] = {
    "底座（系统提示词、工具定义等）", "注入上下文", "你的消息", "助手回复", "思考", "工具调用", "工具结果",
};

std::string pad_left(const std::string& text, std::size_t width) {
  const std::size_t n = lumivore_core::utf8::count(text);
  return n < width ? std::string(width - n, ' ') + text : text;
}

void print_snapshot(const context::Moment& moment, const context::ContextSnapshot& snap) {
  std::string out = "\n== " + moment.label + " (call #" + std::to_string(snap.index) + ", " + local_time(snap.ts) +
                    ") actual " + short_number(snap.total) + " · visible est. " + short_number(snap.counted) + "\n";
  const double whole = snap.total > 0 ? static_cast<double>(snap.total) : 1.0;
  for (const auto& [part, tokens] : snap.parts) {
    if (tokens <= 0) continue;
    char share[32];
    std::snprintf(share, sizeof share, "%5.1f", static_cast<double>(tokens) * 100.0 / whole);
    out += "  " + pad_right(kPartLabels[static_cast<std::size_t>(part)], 24) + " " + pad_left(short_number(tokens), 9) +
           "  " + share + "%\n";
  }
  for (std::size_t i = 0; i < snap.top.size() && i < 5; ++i) {
    out += "    " + pad_left(short_number(snap.top[i].tokens), 8) + "  " + clip_text(snap.top[i].label, 90) + "\n";
  }
  write_out(stdout, out);
}

}  // namespace

Result<void> context_command(const Invocation& inv) {
  if (inv.args.size() < 2) return fail("usage: lumivore-cli context <session-key>");
  LV_TRY(lumivore_core::index::Reader db, lumivore_core::index::Reader::open(inv.index_path));
  LV_TRY(const std::optional<lumivore_core::model::SessionInfo> session, db.session(inv.args[1]));
  if (!session) return fail("no such session");
  const auto start = std::chrono::steady_clock::now();
  LV_TRY(const context::ContextData data, context::load(db, *session));
  const std::string window = data.window ? "Some(" + std::to_string(*data.window) + ")" : "None";
  std::fprintf(stderr, "%zu calls, %zu rows, %zu compactions, window %s, measured from source: %s (%s)\n",
               data.calls.size(), data.items.size(), data.compactions.size(), window.c_str(),
               data.measured ? "true" : "false",
               elapsed_text(std::chrono::steady_clock::now() - start, 0).c_str());
  for (const context::Moment& moment : data.moments()) {
    if (const auto snap = data.snapshot(moment.index)) print_snapshot(moment, *snap);
  }
  return {};
}

}  // namespace lumivore_cli
