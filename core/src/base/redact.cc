#include "base/redact.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "base/utf8.h"

namespace lumivore_core::redact {
namespace {

struct RuleDef {
  std::string_view kind;
  std::string_view pattern;
  bool caseless = false;
  int value_group = 0;  // 0: the whole match is the secret
  bool plausibility = false;
};

// A key's prefix is its anchor. It may follow anything but an ASCII letter
// (so "task-..." is no OpenAI key), and a letter only where that letter ends
// an escape: "\n" or "\u001b" in JSON, "%0A" in a URL. A word boundary would
// miss keys after "x_", a digit, an escape or a CJK character.
#define LV_ESCAPE_END R"((?<=\\[A-Za-z])|(?<=\\u[0-9A-Fa-f]{4})|(?<=%[0-9A-Fa-f]{2}))"
#define LV_KEY_START "(?:(?<![A-Za-z])|" LV_ESCAPE_END ")"

// Order matters: each rule sees the text as the rules before it left it, so
// the vendor formats come before the generic forms (an Anthropic key also
// fits OpenAI's form; a key already marked is not marked again by "secret").
constexpr std::array<RuleDef, 21> kRules = {{
    {"private-key",
     R"(-----BEGIN [A-Z ]*PRIVATE KEY-----[\s\S]*?(?:-----END [A-Z ]*PRIVATE KEY-----|\z))"},
    {"anthropic-key", LV_KEY_START R"(sk-ant-[A-Za-z0-9_-]{20,})"},
    {"openai-key", LV_KEY_START R"(sk-(?:proj-|svcacct-)?[A-Za-z0-9_-]{20,})"},
    {"github-token", LV_KEY_START R"((?:gh[pousr]_[A-Za-z0-9]{30,}|github_pat_[A-Za-z0-9_]{40,}))"},
    {"aws-key", LV_KEY_START R"((?:AKIA|ASIA)[A-Z0-9]{16}(?![A-Za-z0-9]))"},
    {"slack-token", LV_KEY_START R"(xox[baprs]-[A-Za-z0-9-]{10,})"},
    {"google-key", LV_KEY_START R"(AIza[A-Za-z0-9_-]{35})"},
    {"xai-key", LV_KEY_START R"(xai-[A-Za-z0-9]{20,})"},
    {"groq-key", LV_KEY_START R"(gsk_[A-Za-z0-9]{30,})"},
    {"stripe-key", LV_KEY_START R"([rsp]k_(?:live|test)_[A-Za-z0-9]{16,})"},
    {"gitlab-token", LV_KEY_START R"(glpat-[A-Za-z0-9_-]{20,})"},
    {"huggingface-token", LV_KEY_START R"(hf_[A-Za-z0-9]{30,})"},
    {"npm-token", LV_KEY_START R"(npm_[A-Za-z0-9]{30,})"},
    {"jwt", LV_KEY_START R"(eyJ[A-Za-z0-9_-]{10,}\.[A-Za-z0-9_-]{10,}\.[A-Za-z0-9_-]{10,})"},
    {"bearer", LV_KEY_START R"(bearer\s+([A-Za-z0-9._~+/-]{20,}=*))", true, 1, true},
    {"basic-auth", LV_KEY_START R"(authorization["']?\s*[:=]\s*["']?basic\s+([A-Za-z0-9+/]{8,}={0,2}))", true, 1},
    {"password",
     "(?:^|(?<=\\s)|" LV_ESCAPE_END ")" R"(--(?:password|passwd|token|secret|api-key)(?:=|\s+)["']?([^\s"']{4,}))",
     true, 1},
    // The MySQL family takes its password glued to -p; sshpass takes it after -p.
    {"password", LV_KEY_START R"((?:mysql[a-z]*|mariadb[a-z-]*)\b[^\n;|&]*?(?<=\s)-p["']?([^\s"']{4,}))", false,
     1},
    {"password", LV_KEY_START R"(sshpass\s(?:[^\n;|&]*?\s)?-p\s*["']?([^\s"']{4,}))", false, 1},
    {"url-password", R"(://[^/\s:@]+:([^/\s@]{3,})@)", false, 1},
    // PASS and PWD count only as a whole part of the name (DB_PASS, MYSQL_PWD),
    // not inside BYPASS or PASSPORT.
    {"secret",
     LV_KEY_START R"((?:[A-Za-z0-9_-]*(?:SECRET|TOKEN|PASSWORD|PASSWD|API[_-]?KEY|ACCESS[_-]?KEY|PRIVATE[_-]?KEY|CLIENT[_-]?SECRET)[A-Za-z0-9_-]*|(?:[A-Za-z0-9_-]*[_-])?(?:PASS|PWD)(?:[_-][A-Za-z0-9_-]*)?)["']?\s*[:=]\s*["']?([^\s"',;，；、)）\]}]{6,}))",
     true, 1, true},
}};

#undef LV_KEY_START
#undef LV_ESCAPE_END

struct CodeFree {
  void operator()(pcre2_code* c) const { pcre2_code_free(c); }
};
struct MatchContextFree {
  void operator()(pcre2_match_context* c) const { pcre2_match_context_free(c); }
};
struct MatchDataFree {
  void operator()(pcre2_match_data* d) const { pcre2_match_data_free(d); }
};

struct Rule {
  const RuleDef* def;
  std::unique_ptr<pcre2_code, CodeFree> code;
};

struct Rules {
  std::array<Rule, kRules.size()> rules;
  // Shared read-only by every match: PCRE2 does not write to it.
  std::unique_ptr<pcre2_match_context, MatchContextFree> context;
};

[[noreturn]] void die() {
  std::fputs("redact pattern\n", stderr);
  std::abort();
}

// Unicode-aware (\s, \b and case folding follow Unicode) and tolerant of
// invalid UTF-8, which simply never matches.
std::unique_ptr<Rules> build() {
  auto all = std::make_unique<Rules>();
  for (std::size_t i = 0; i < kRules.size(); ++i) {
    const RuleDef& def = kRules[i];
    std::uint32_t options = PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF;
    if (def.caseless) options |= PCRE2_CASELESS;
    int code_error = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(def.pattern.data()), def.pattern.size(),
                                     options, &code_error, &offset, nullptr);
    if (!code) die();
    // JIT is only a speed-up; the interpreter gives the same matches.
    pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
    all->rules[i] = Rule{&def, std::unique_ptr<pcre2_code, CodeFree>(code)};
  }
  // Texts can be whole sessions: a lazy private-key block running to the
  // end of a long text must not stop at the default backtracking limits.
  all->context.reset(pcre2_match_context_create(nullptr));
  if (!all->context) die();
  pcre2_set_match_limit(all->context.get(), UINT32_MAX);
  pcre2_set_depth_limit(all->context.get(), UINT32_MAX);
  return all;
}

const Rules& rules() {
  static const std::unique_ptr<Rules> all = build();
  return *all;
}

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_base64_char(char c) { return is_ascii_letter(c) || is_ascii_digit(c) || c == '+' || c == '/'; }

bool all_of(std::string_view s, auto pred) {
  for (char c : s)
    if (!pred(c)) return false;
  return true;
}

bool any_of(std::string_view s, auto pred) { return !all_of(s, [&](char c) { return !pred(c); }); }

// Values that are visibly not secrets: an earlier marker, a shell variable,
// a mask, a plain number.
bool obviously_not_secret(std::string_view value) {
  if (value.empty()) return true;
  if (value.starts_with("‹") || value.starts_with('$')) return true;
  if (all_of(value, [](char c) { return c == '*' || c == '.' || c == 'X' || c == 'x'; })) return true;
  return all_of(value, is_ascii_digit);
}

bool long_base64(std::string_view value) {
  if (utf8::count(value) < 30) return false;
  std::string_view body = value.substr(0, value.find_last_not_of('=') + 1);
  return all_of(body, is_base64_char);
}

// For the loose rules: a credential mixes letters and digits and is not a
// path, a placeholder like <token> or a code fragment.
bool looks_like_credential(std::string_view value) {
  if (utf8::count(value) < 8) return false;
  if (!any_of(value, is_ascii_digit) || !any_of(value, is_ascii_letter)) return false;
  if (long_base64(value)) return true;
  return value.find_first_of("<>(){}/") == std::string_view::npos;
}

// Applies one rule; false (and `out` untouched) when it replaced nothing.
bool apply(const Rule& rule, pcre2_match_context* context, pcre2_match_data* data, const std::string& text,
           std::string& out) {
  const auto* subject = reinterpret_cast<PCRE2_SPTR>(text.data());
  const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(data);
  bool changed = false;
  std::size_t copied = 0;
  std::size_t start = 0;
  while (start <= text.size()) {
    // A negative result is no further match, or a limit that a pathological
    // text reached: either way the rest stays as it is.
    if (pcre2_match(rule.code.get(), subject, text.size(), start, 0, data, context) < 0) break;
    const std::size_t begin = ov[0];
    const std::size_t end = ov[1];
    std::size_t value_begin = begin;
    std::size_t value_end = end;
    if (rule.def->value_group == 1) {
      value_begin = ov[2];
      value_end = ov[3];
      if (value_begin == PCRE2_UNSET) value_begin = value_end = begin;
    }
    const std::string_view value(text.data() + value_begin, value_end - value_begin);
    const bool keep = obviously_not_secret(value) || (rule.def->plausibility && !looks_like_credential(value));
    if (!keep) {
      if (!changed) {
        out.clear();
        out.reserve(text.size());
        changed = true;
      }
      out.append(text, copied, value_begin - copied);
      out += "‹redacted:";
      out += rule.def->kind;
      out += "›";
      copied = value_end;
    }
    start = end > begin ? end : begin + 1;
  }
  if (changed) out.append(text, copied);
  return changed;
}

}  // namespace

std::string redact(std::string text) {
  const Rules& all = rules();
  std::unique_ptr<pcre2_match_data, MatchDataFree> data(pcre2_match_data_create(2, nullptr));
  if (!data) return text;
  std::string scratch;
  for (const Rule& rule : all.rules) {
    if (apply(rule, all.context.get(), data.get(), text, scratch)) text.swap(scratch);
  }
  return text;
}

}  // namespace lumivore_core::redact
