#include "archive/source.h"

#include <limits>
#include <string_view>

#include "adapters/helpers.h"
#include "archive/fallback.h"
#include "base/logjson.h"
#include "base/utf8.h"

namespace lumivore_core::source {
namespace {

// The needle is a prefix of the full text because clipped texts end in "…".
constexpr std::size_t kNeedleChars = 400;
constexpr std::string_view kEllipsis = "\xE2\x80\xA6";
// pretty_clip with a limit that no text reaches: the same writer the
// adapters' tool-call details come from.
constexpr std::size_t kNoClip = std::numeric_limits<std::size_t>::max() / 8;

// Keeps the longest candidate that begins with the needle; of equally long
// ones the last.
class Best {
 public:
  explicit Best(std::string_view needle) : needle_(needle) {}

  void offer(std::string_view text) {
    if (!text.starts_with(needle_)) return;
    if (best_ && text.size() < best_->size()) return;
    best_.emplace(text);
  }

  std::optional<std::string> take() { return std::move(best_); }

 private:
  std::string_view needle_;
  std::optional<std::string> best_;
};

// Depth first, members in document order.
class Walker {
 public:
  Walker(Best& best, bool tool_call) : best_(best), tool_call_(tool_call) {}

  void walk(logjson::Value v) {
    if (auto s = logjson::str(v)) {
      // Tool outputs sometimes arrive as a JSON object inside a string.
      if (!s->empty() && s->front() == '{') {
        if (auto inner = nested_.parse(*s); inner && logjson::is_object(*inner)) {
          if (auto output = logjson::get_str(*inner, "output")) best_.offer(*output);
        }
      }
      best_.offer(*s);
      return;
    }
    logjson::Array array;
    if (v.get_array().get(array) == simdjson::SUCCESS) {
      for (logjson::Value element : array) {
        if (logjson::is_object(element) && logjson::get(element, "text")) {
          best_.offer(adapters::content_text(v));
          break;
        }
      }
      for (logjson::Value element : array) walk(element);
      return;
    }
    logjson::Object object;
    if (v.get_object().get(object) == simdjson::SUCCESS) {
      if (tool_call_) best_.offer(adapters::pretty_clip(v, kNoClip));
      for (auto member : object) walk(member.value);
    }
  }

 private:
  Best& best_;
  bool tool_call_;
  logjson::LineParser nested_;
};

}  // namespace

std::optional<std::string> full_text(const std::filesystem::path& log, const model::Message& message) {
  const std::string& name = log.native();
  if (!name.ends_with(".jsonl") || name.find('#') != std::string::npos) return std::nullopt;

  const bool tool_call = message.kind == model::MsgKind::ToolCall;
  if (tool_call && !message.detail) return std::nullopt;
  std::string_view needle = tool_call ? *message.detail : std::string_view(message.text);
  while (needle.ends_with(kEllipsis)) needle.remove_suffix(kEllipsis.size());
  needle = needle.substr(0, utf8::prefix_bytes(needle, kNeedleChars));

  if (message.offset < 0) return std::nullopt;
  const std::optional<std::string> line = archive::read_line_at(log, static_cast<std::uint64_t>(message.offset));
  if (!line) return std::nullopt;
  logjson::LineParser parser;
  const std::optional<logjson::Value> root = parser.parse(*line);
  if (!root) return std::nullopt;

  Best best(needle);
  Walker(best, tool_call).walk(*root);
  return best.take();
}

}  // namespace lumivore_core::source
