/*
 * Loads, normalises and saves the user's settings file. load reads settings.json from the data
 * directory with a size cap and parses it. from_document then maps the value through read_record:
 * a bad strict field drops the whole record, while a bad AI field becomes none. Quota sources are
 * normalised afterwards, and a file lacking "onboarded" gets the earliest pi choice, built from
 * its legacy keys. A missing file gives first-run settings, saved at once, unless data files of an
 * earlier install are in the directory. save_to writes a temporary file and renames it over
 * settings.json.
 */
#include "model/settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <system_error>

#include "base/json.h"
#include "base/paths.h"
#include "base/private_files.h"
#include "base/unique_fd.h"
#include "base/utf8.h"

namespace lumivore_core::settings {
namespace {

using json::Json;

// The only agents a quota source may name; normalise_quota drops the others and appends any
// missing ones in this order.
constexpr std::array<std::string_view, 3> kQuotaAgents = {"codex", "claude", "grok"};
// Any of these files in the data directory marks an earlier install when settings.json is absent.
constexpr std::array<std::string_view, 4> kDataFiles = {"index.db", "analyses.db", "archive.db",
                                                        "claude-quota.jsonl"};
// The model and effort given to a file without "onboarded" when its legacy keys are missing or
// empty. kEarliestEffort also fills "ai_thinking" for a pi choice that has no effort.
constexpr std::string_view kEarliestModel = "openai-codex/gpt-6-luna";
constexpr std::string_view kEarliestEffort = "low";

// --- reading ---------------------------------------------------------------

const Json* member(const Json& object, std::string_view key) {
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

// The strict fields: a missing key keeps the default, a wrong kind fails.
bool read_bool(const Json& object, std::string_view key, bool& field) {
  const Json* v = member(object, key);
  // An absent key returns true with the field untouched, so the caller's && chain goes on.
  if (!v) return true;
  if (!v->is_boolean()) return false;
  field = v->get<bool>();
  return true;
}

bool read_text(const Json& object, std::string_view key, std::string& field) {
  const Json* v = member(object, key);
  if (!v) return true;
  if (!v->is_string()) return false;
  field = v->get<std::string>();
  return true;
}

bool read_texts(const Json& object, std::string_view key, std::vector<std::string>& field) {
  const Json* v = member(object, key);
  if (!v) return true;
  if (!v->is_array()) return false;
  // The list is built aside and assigned only once every item is text.
  std::vector<std::string> texts;
  for (const Json& item : *v) {
    if (!item.is_string()) return false;
    texts.push_back(item.get<std::string>());
  }
  field = std::move(texts);
  return true;
}

std::optional<QuotaSource> read_source(const Json& v) {
  if (!v.is_object()) return std::nullopt;
  std::optional<std::string> agent = json::get_string(v, "agent");
  std::optional<bool> read = json::get_bool(v, "read");
  std::optional<bool> menubar = json::get_bool(v, "menubar");
  // The source is none when any of the three getters gives none, and read_quota then fails the
  // whole record.
  if (!agent || !read || !menubar) return std::nullopt;
  return QuotaSource{std::move(*agent), *read, *menubar};
}

bool read_quota(const Json& object, std::vector<QuotaSource>& field) {
  const Json* v = member(object, "quota");
  if (!v) return true;
  if (!v->is_array()) return false;
  std::vector<QuotaSource> sources;
  for (const Json& item : *v) {
    std::optional<QuotaSource> source = read_source(item);
    if (!source) return false;
    sources.push_back(std::move(*source));
  }
  field = std::move(sources);
  return true;
}

// The lenient fields: anything that is not a valid record is none.
std::optional<AiChoice> read_choice(const Json& v) {
  if (!v.is_object()) return std::nullopt;
  std::optional<std::string> agent = json::get_string(v, "agent");
  std::optional<std::string> model = json::get_string(v, "model");
  if (!agent || !model) return std::nullopt;
  AiChoice choice{std::move(*agent), std::move(*model), std::nullopt};
  // An absent or null effort stays none; any other non-text value makes the whole choice none.
  if (const Json* effort = member(v, "effort"); effort && !effort->is_null()) {
    if (!effort->is_string()) return std::nullopt;
    choice.effort = effort->get<std::string>();
  }
  return choice;
}

std::optional<AiTest> read_test(const Json& v) {
  if (!v.is_object()) return std::nullopt;
  std::optional<std::int64_t> at = json::get_i64(v, "at");
  std::optional<double> secs = json::get_f64(v, "secs");
  std::optional<std::int64_t> tokens = json::get_i64(v, "tokens");
  if (!at || !secs || !tokens) return std::nullopt;
  return AiTest{*at, *secs, *tokens};
}

template <class T, class Read>
void read_lenient(const Json& object, std::string_view key, std::optional<T>& field, Read read) {
  // A present key always overwrites the field, with none when read rejects the value; an absent
  // key keeps the default.
  if (const Json* v = member(object, key)) field = read(*v);
}

std::optional<Settings> read_record(const Json& value) {
  if (!value.is_object()) return std::nullopt;
  Settings s;
  // The chain stops at the first failing strict field, and any failure discards every field read
  // so far.
  const bool strict_ok = read_bool(value, "onboarded", s.onboarded) &&
                         read_texts(value, "agents_off", s.agents_off) && read_quota(value, s.quota) &&
                         read_bool(value, "claude_auto_renew", s.claude_auto_renew) &&
                         read_bool(value, "menubar_tokens", s.menubar_tokens) &&
                         read_text(value, "pi_path", s.pi_path) && read_bool(value, "auto_daily", s.auto_daily);
  if (!strict_ok) return std::nullopt;
  // Lenient fields are read only once the strict ones pass, and a bad value clears only its own
  // field.
  read_lenient(value, "ai", s.ai, read_choice);
  read_lenient(value, "fallback_ai", s.fallback_ai, read_choice);
  read_lenient(value, "ai_last_test", s.ai_last_test, read_test);
  return s;
}

// The first entry of each known agent in stored order, then the missing
// ones, not read but shown once they are.
void normalise_quota(std::vector<QuotaSource>& quota) {
  // Example: [claude(read), codex, claude, other] becomes [claude(read), codex, grok]. The second
  // claude and the unknown agent are dropped, and grok is appended with read false and menubar
  // true.
  std::vector<QuotaSource> kept;
  const auto has = [&](std::string_view agent) {
    for (const QuotaSource& q : kept)
      if (q.agent == agent) return true;
    return false;
  };
  for (QuotaSource& q : quota) {
    bool known = false;
    for (std::string_view agent : kQuotaAgents) known = known || q.agent == agent;
    if (known && !has(q.agent)) kept.push_back(std::move(q));
  }
  for (std::string_view agent : kQuotaAgents)
    if (!has(agent)) kept.push_back({std::string(agent), false, true});
  quota = std::move(kept);
}

std::optional<std::string> trimmed_text(const Json* v) {
  if (!v || !v->is_string()) return std::nullopt;
  return std::string(utf8::trim(v->get_ref<const std::string&>()));
}

// The keys that the earliest versions wrote instead of "ai" and "fallback_ai".
struct LegacyAi {
  std::optional<std::string> model;     // "ai_model", trimmed
  std::optional<std::string> thinking;  // "ai_thinking", trimmed
  std::optional<Json> fallback;         // "ai_fallback", any kind
};

LegacyAi take_legacy_keys(const Json& value) {
  LegacyAi legacy;
  if (!value.is_object()) return legacy;
  legacy.model = trimmed_text(member(value, "ai_model"));
  legacy.thinking = trimmed_text(member(value, "ai_thinking"));
  if (const Json* v = member(value, "ai_fallback")) legacy.fallback = *v;
  return legacy;
}

// Files without "onboarded" come from versions that only knew pi.
void apply_earliest_ai(Settings& s, const LegacyAi& legacy) {
  // A missing or empty legacy model or thinking falls back to the earliest defaults. For example,
  // {"ai_model":"m"} alone gives pi with model "m" and effort "low".
  const std::string model = legacy.model && !legacy.model->empty() ? *legacy.model : std::string(kEarliestModel);
  const std::string effort =
      legacy.thinking && !legacy.thinking->empty() ? *legacy.thinking : std::string(kEarliestEffort);
  s.ai = AiChoice{"pi", model, effort};
  // Any fallback read before is discarded. Only a non-empty "ai_fallback" text that differs from
  // the chosen model becomes a pi fallback, and it shares the chosen effort; "ai_model":"m" with
  // "ai_fallback":"m" gives none.
  s.fallback_ai.reset();
  const std::optional<std::string> fallback = legacy.fallback ? trimmed_text(&*legacy.fallback) : std::nullopt;
  if (fallback && !fallback->empty() && *fallback != model) s.fallback_ai = AiChoice{"pi", *fallback, effort};
}

// --- writing ---------------------------------------------------------------

Json choice_json(const std::optional<AiChoice>& choice) {
  // None writes JSON null, so the key is present in every file written.
  if (!choice) return nullptr;
  Json j = Json::object();
  j["agent"] = choice->agent;
  j["model"] = choice->model;
  j["effort"] = choice->effort ? Json(*choice->effort) : Json(nullptr);
  return j;
}

Json test_json(const std::optional<AiTest>& test) {
  if (!test) return nullptr;
  Json j = Json::object();
  j["at"] = test->at;
  j["secs"] = json::number(test->secs);
  j["tokens"] = test->tokens;
  return j;
}

Json to_json(const Settings& s) {
  Json j = Json::object();
  j["onboarded"] = s.onboarded;
  j["agents_off"] = Json::array();
  for (const std::string& id : s.agents_off) j["agents_off"].push_back(id);
  j["quota"] = Json::array();
  for (const QuotaSource& q : s.quota) {
    Json entry = Json::object();
    entry["agent"] = q.agent;
    entry["read"] = q.read;
    entry["menubar"] = q.menubar;
    j["quota"].push_back(std::move(entry));
  }
  j["claude_auto_renew"] = s.claude_auto_renew;
  j["menubar_tokens"] = s.menubar_tokens;
  j["ai"] = choice_json(s.ai);
  j["fallback_ai"] = choice_json(s.fallback_ai);
  j["ai_last_test"] = test_json(s.ai_last_test);
  j["pi_path"] = s.pi_path;
  j["auto_daily"] = s.auto_daily;
  // Earlier versions still read the same file and know only these keys.
  if (s.ai && s.ai->agent == "pi") {
    j["ai_model"] = s.ai->model;
    // A pi choice without an effort still writes "ai_thinking", using kEarliestEffort.
    j["ai_thinking"] = s.ai->effort.value_or(std::string(kEarliestEffort));
  }
  // A fallback is written under the legacy key only when its agent is pi.
  if (s.fallback_ai && s.fallback_ai->agent == "pi") j["ai_fallback"] = s.fallback_ai->model;
  return j;
}

Result<void> write_file(const std::filesystem::path& path, std::string_view text) {
  // O_TRUNC overwrites a temporary file left behind by an earlier save; the mode comes from
  // private_files::kFileMode.
  UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, private_files::kFileMode));
  if (!fd) return fail(os_error_text(errno));
  // write may take fewer bytes than asked, so the loop drops the written prefix, repeats, and
  // retries on EINTR.
  while (!text.empty()) {
    const ssize_t n = ::write(fd.get(), text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(os_error_text(errno));
    }
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  // The close result is checked too, so a failure there fails the save before the rename.
  if (fd.close() != 0) return fail(os_error_text(errno));
  return {};
}

// A settings file is a few hundred bytes; a larger one is not ours to read.
constexpr std::size_t kMaxFileBytes = 1 << 20;

// None when the file does not exist; an error when it exists but cannot be
// read (no permission, a directory, an I/O error) or is no regular file
// (a FIFO would block every start) or is too large.
Result<std::optional<std::string>> read_if_exists(const std::filesystem::path& path) {
  // O_NONBLOCK keeps the open itself from waiting on a FIFO, which fstat then refuses. O_NOCTTY
  // keeps a terminal from becoming the controlling one.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (!fd) {
    // A path component that is a file (ENOTDIR) counts as no settings file rather than an error.
    if (errno == ENOENT || errno == ENOTDIR) return std::optional<std::string>();
    return fail(os_error_text(errno));
  }
  struct stat st{};
  if (::fstat(fd.get(), &st) != 0) return fail(os_error_text(errno));
  if (S_ISDIR(st.st_mode)) return fail(os_error_text(EISDIR));
  if (!S_ISREG(st.st_mode)) return fail("not a regular file");
  // Checked before reading and again inside the loop, since the file may grow after fstat; the
  // limit is 1048576 bytes.
  if (static_cast<std::uint64_t>(st.st_size) > kMaxFileBytes) return fail("larger than 1 MB");
  std::string bytes;
  std::array<char, 65536> buf;
  for (;;) {
    const ssize_t n = ::read(fd.get(), buf.data(), buf.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(os_error_text(errno));
    }
    if (n == 0) break;
    bytes.append(buf.data(), static_cast<std::size_t>(n));
    if (bytes.size() > kMaxFileBytes) return fail("larger than 1 MB");
  }
  return std::optional<std::string>(std::move(bytes));
}

// The bytes as one JSON value, or why they are none: the JSON reader's
// text ("parse error at line 3, column 1: …") without its exception tag.
Result<Json> parse_document(std::string_view bytes) {
  // The JSON reader would skip a byte-order mark; the file format has none.
  if (bytes.starts_with("\xEF\xBB\xBF")) return fail("a byte-order mark at line 1, column 1");
  Result<Json> doc = json::parse(bytes);
  if (doc) return doc;
  std::string reason = doc.error().root_cause();
  if (reason.starts_with("[json.exception.")) {
    const std::size_t tag_end = reason.find("] ");
    if (tag_end != std::string::npos) reason.erase(0, tag_end + 2);
  }
  return fail(std::move(reason));
}

bool holds_data_of_earlier_install(const std::filesystem::path& dir) {
  for (std::string_view name : kDataFiles) {
    struct stat st;
    // Existence is enough: an entry of any kind counts, and only a failing stat passes over a
    // name.
    if (::stat((dir / name).c_str(), &st) == 0) return true;
  }
  return false;
}

Settings from_document(const Json& value) {
  // Presence is taken from the raw value, since a record that fails to read becomes default
  // Settings.
  const bool has_onboarded = value.is_object() && value.contains("onboarded");
  const bool has_fallback_ai = value.is_object() && value.contains("fallback_ai");
  const LegacyAi legacy = take_legacy_keys(value);

  // A non-object or a record with a bad strict field becomes default Settings, while the legacy
  // keys read above still apply.
  Settings s = read_record(value).value_or(Settings());
  // "ai_fallback" is the older name of "fallback_ai".
  if (has_onboarded && !has_fallback_ai && legacy.fallback) s.fallback_ai = read_choice(*legacy.fallback);
  normalise_quota(s.quota);
  // Runs last, so the earliest choice replaces whatever ai and fallback_ai read_record found.
  if (!has_onboarded) apply_earliest_ai(s, legacy);
  return s;
}

void report(const Error& error) { std::fprintf(stderr, "[settings] %s\n", error.to_string().c_str()); }

}  // namespace

Settings Settings::first_run() {
  Settings s;
  s.onboarded = false;
  // First run reads only the codex quota, while every source shows in the menu bar.
  s.quota = {{"codex", true, true}, {"claude", false, true}, {"grok", false, true}};
  s.claude_auto_renew = false;
  s.auto_daily = false;
  return s;
}

Settings Settings::parse(std::string_view bytes) {
  Result<Json> doc = parse_document(bytes);
  // Any parse failure gives default Settings, with no report.
  return doc ? from_document(*doc) : Settings();
}

Settings Settings::load() {
  const std::filesystem::path dir = paths::data_dir();
  const std::filesystem::path file = dir / "settings.json";
  Result<std::optional<std::string>> bytes = read_if_exists(file);
  if (!bytes) {
    // Never replace a file that is there but unreadable with first-run settings.
    report(std::move(bytes).error().context("read " + file.string()));
    // Default Settings, not first_run and no save, so the unreadable file stays in place.
    return Settings();
  }
  if (*bytes) {
    Result<Json> doc = parse_document(**bytes);
    if (doc) return from_document(*doc);
    // The user's file stays as it is for them to mend; until then the
    // defaults apply, which may index an agent they switched off.
    report(Error(file.string() + ": " + doc.error().root_cause() + "; ignored, the defaults apply until it is mended"));
    return Settings();
  }
  // parse("{}") gives default Settings with normalised quota and the earliest pi choice, as for a
  // file without "onboarded"; nothing is saved.
  if (holds_data_of_earlier_install(dir)) return parse("{}");
  Settings s = first_run();
  // A failed save is only reported; the first-run settings are still returned.
  if (Result<void> saved = s.save_to(dir); !saved) report(saved.error());
  return s;
}

std::string Settings::text() const { return json::pretty(to_json(*this)); }

Result<void> Settings::save_to(const std::filesystem::path& dir) const {
  // The directory is made first, so a fresh data directory can take the temporary file.
  if (Result<void> made = private_files::create_dir(dir); !made) return fail(made.error().root_cause());
  const std::filesystem::path file = dir / "settings.json";
  const std::filesystem::path tmp = dir / "settings.json.tmp";
  LV_CHECK(write_file(tmp, text()));
  // The rename replaces settings.json in one step, so a failed write leaves the old file
  // untouched.
  if (::rename(tmp.c_str(), file.c_str()) != 0) return fail(os_error_text(errno));
  return {};
}

Result<void> Settings::save() const { return save_to(paths::data_dir()); }

bool Settings::includes(model::Agent agent) const {
  // An agent is included unless its id appears anywhere in agents_off; duplicate ids do no harm.
  for (const std::string& id : agents_off)
    if (id == agent.id()) return false;
  return true;
}

bool Settings::reads_quota(model::Agent agent) const {
  // Any entry for the agent with read set counts; after load's normalisation there is at most one
  // per known agent.
  for (const QuotaSource& q : quota)
    if (q.agent == agent.id() && q.read) return true;
  return false;
}

}  // namespace lumivore_core::settings
