/*
 * Writes ParseState as a compact JSON object and reads it back with a SAX reader. The object form
 * names fields in any order, skips unknown members, refuses a repeated known field, and requires
 * "key". The array form fills the first six fields by position. to_json leaves out user_items and
 * reread when false, and tool_names when empty. Every failure carries the first message the reader
 * recorded.
 */
#include "model/parse_state.h"

#include <array>
#include <limits>
#include <variant>

#include "base/json.h"

namespace lumivore_core::adapters {
namespace {

// A field's index here is also its case in assign, flag and kExpected. kToolNames must equal the
// position of "tool_names", and kUnknown marks a top-level member that is not listed.
constexpr std::array<std::string_view, 9> kFields = {"key",        "model",      "has_prompt",
                                                     "history_start", "has_records", "effort",
                                                     "user_items", "tool_names", "reread"};
constexpr std::size_t kToolNames = 7;
// The array form holds the first six fields only.
constexpr std::size_t kArrayFields = 6;
constexpr std::size_t kUnknown = kFields.size();

// Token reduces each SAX value to what assign needs. A string travels as a pointer to the parser's
// string so assign can move it out.
struct Null {};
struct Float {};
struct Nested {};  // an object or an array
using Token = std::variant<Null, bool, std::int64_t, std::uint64_t, Float, std::string*, Nested>;

// The case numbers follow Token's alternative order; reordering the variant changes every type
// message.
std::string_view kind_of(const Token& t) {
  switch (t.index()) {
    case 0: return "null";
    case 1: return "boolean";
    case 2:
    case 3: return "integer";
    case 4: return "floating point";
    case 5: return "string";
    default: return "map or sequence";
  }
}

// Reads the state through nlohmann's SAX interface rather than its DOM: the
// DOM keeps the last of two equal keys silently, and a duplicate must be an
// error here. Nested values of unknown members are read over.
class StateReader {
 public:
  using Json = json::Json;
  using number_integer_t = Json::number_integer_t;
  using number_unsigned_t = Json::number_unsigned_t;
  using number_float_t = Json::number_float_t;
  using string_t = Json::string_t;
  using binary_t = Json::binary_t;

  bool null() { return value(Null{}); }
  bool boolean(bool b) { return value(b); }
  bool number_integer(number_integer_t v) { return value(static_cast<std::int64_t>(v)); }
  // An unsigned value up to INT64_MAX becomes int64 so history_start accepts it.
  // 9223372036854775808 stays uint64 and is refused as an integer of the wrong kind.
  bool number_unsigned(number_unsigned_t v) {
    if (v <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
      return value(static_cast<std::int64_t>(v));
    return value(static_cast<std::uint64_t>(v));
  }
  // A float is refused for every known field: "history_start": 1.0 fails.
  bool number_float(number_float_t, const string_t&) { return value(Float{}); }
  bool string(string_t& s) { return value(&s); }
  bool binary(binary_t&) { return value(Nested{}); }

  bool start_object(std::size_t) { return open(false); }
  bool end_object() { return close(); }
  bool start_array(std::size_t) { return open(true); }
  bool end_array() { return close(); }

  // Inside tool_names, the key is held until its value arrives. Keys nested deeper are ignored. A
  // top-level key picks current_, and an unlisted one leaves kUnknown so its value is skipped;
  // only a repeat of a listed field is an error.
  bool key(string_t& k) {
    if (depth_ == 2 && in_tools_) {
      tool_id_ = std::move(k);
      return true;
    }
    if (depth_ != 1) return true;
    current_ = kUnknown;
    for (std::size_t i = 0; i < kFields.size(); ++i) {
      if (kFields[i] == k) current_ = i;
    }
    if (current_ == kUnknown) return true;
    if (seen_[current_]) return error("duplicate field `" + k + "`");
    seen_[current_] = true;
    return true;
  }

  // Once the root has closed, any further parse error can only be text after it, so it is reported
  // as trailing characters with the byte position.
  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) {
    if (done_) return error("trailing characters at byte " + std::to_string(position));
    return error(ex.what());
  }

  // A recorded message wins over ok. Input that ends before the root closes gets the generic
  // error.
  Result<ParseState> finish(bool ok) {
    if (error_) return fail(std::move(*error_));
    if (!ok || !done_) return fail("invalid parse state");
    return std::move(state_);
  }

 private:
  // Keeps the first message only. Returning false makes sax_parse stop at once.
  bool error(std::string message) {
    if (!error_) error_ = std::move(message);
    return false;
  }

  // The root records which form it is. In the object form, an object under tool_names enters tool
  // mode. Any other nested container counts as a Nested value, which a known field refuses.
  bool open(bool array) {
    if (depth_ == 0) {
      array_ = array;
    } else if (depth_ == 1 && !array_ && current_ == kToolNames) {
      if (array) return error("invalid type for `tool_names`: sequence, expected a map of strings");
      in_tools_ = true;
    } else if (!value(Nested{})) {
      return false;
    }
    ++depth_;
    return true;
  }

  // Returning to depth 1 leaves tool mode, and returning to 0 ends the root. An empty array and an
  // object without "key" fail there. An array of three elements is accepted, with the later fields
  // left at their defaults.
  bool close() {
    if (--depth_ == 1) in_tools_ = false;
    if (depth_ > 0) return true;
    done_ = true;
    if (array_ && index_ == 0) return error("invalid length 0, expected struct ParseState with 6 elements");
    if (!array_ && !seen_[0]) return error("missing field `key`");
    return true;
  }

  // A top-level scalar such as "5" fails as "invalid type: integer". In the array form, a seventh
  // element fails as "invalid length 7".
  bool value(Token t) {
    if (depth_ == 0) return error("invalid type: " + std::string(kind_of(t)) + ", expected struct ParseState");
    if (depth_ == 2 && in_tools_) {
      auto* s = std::get_if<std::string*>(&t);
      if (!s) return error("invalid type for `tool_names` member: " + std::string(kind_of(t)) + ", expected a string");
      state_.tool_names.insert_or_assign(std::move(tool_id_), std::move(**s));
      return true;
    }
    if (depth_ > 1) return true;
    std::size_t field = current_;
    if (array_) {
      field = index_++;
      if (field >= kArrayFields)
        return error("invalid length " + std::to_string(index_) + ", expected struct ParseState with 6 elements");
    }
    return assign(field, t);
  }

  // ok stays false on a type mismatch, and the message takes kFields and kExpected at the same
  // index. For example, "has_prompt": 1 gives "expected a boolean". A null resets the optional
  // fields.
  bool assign(std::size_t field, const Token& t) {
    bool ok = false;
    switch (field) {
      case 0:
        if (auto* s = std::get_if<std::string*>(&t)) state_.key = std::move(**s), ok = true;
        break;
      case 1:
      case 5: {
        std::optional<std::string>& target = field == 1 ? state_.model : state_.effort;
        if (auto* s = std::get_if<std::string*>(&t)) target = std::move(**s), ok = true;
        if (std::holds_alternative<Null>(t)) target.reset(), ok = true;
        break;
      }
      case 2:
      case 4:
      case 6:
      case 8:
        if (auto* b = std::get_if<bool>(&t)) flag(field) = *b, ok = true;
        break;
      // A scalar tool_names lands here with ok false and is refused.
      case kToolNames:
        break;  // an object is read member by member; anything else is refused
      case 3:
        if (auto* i = std::get_if<std::int64_t>(&t)) state_.history_start = *i, ok = true;
        if (std::holds_alternative<Null>(t)) state_.history_start.reset(), ok = true;
        break;
      default:
        return true;  // an unknown member, read over
    }
    if (ok) return true;
    static constexpr std::array<std::string_view, 9> kExpected = {
        "a string", "a string or null", "a boolean", "an i64 or null", "a boolean", "a string or null", "a boolean",
        "a map of strings", "a boolean"};
    return error("invalid type for `" + std::string(kFields[field]) + "`: " + std::string(kind_of(t)) +
                 ", expected " + std::string(kExpected[field]));
  }

  // Maps the boolean field indices to members; the default covers index 8.
  bool& flag(std::size_t field) {
    switch (field) {
      case 2: return state_.has_prompt;
      case 4: return state_.has_records;
      case 6: return state_.user_items;
      default: return state_.reread;
    }
  }

  ParseState state_;
  // One flag per listed field, used to refuse a repeated key.
  std::array<bool, kFields.size()> seen_{};
  std::size_t depth_ = 0;
  // The field of the last top-level key. In the array form, index_ is the next position instead.
  std::size_t current_ = kUnknown;
  std::size_t index_ = 0;
  bool array_ = false;
  bool in_tools_ = false;  // inside the `tool_names` object
  std::string tool_id_;
  bool done_ = false;
  std::optional<std::string> error_;
};

json::Json optional_text(const std::optional<std::string>& s) { return s ? json::Json(*s) : json::Json(nullptr); }

}  // namespace

// Members are written in table order. A member left out is simply absent when the reader parses it
// back, so its field keeps ParseState's default.
std::string ParseState::to_json() const {
  json::Json j = json::Json::object();
  j["key"] = key;
  j["model"] = optional_text(model);
  j["has_prompt"] = has_prompt;
  j["history_start"] = history_start ? json::Json(*history_start) : json::Json(nullptr);
  j["has_records"] = has_records;
  j["effort"] = optional_text(effort);
  if (user_items) j["user_items"] = true;
  if (!tool_names.empty()) {
    json::Json names = json::Json::object();
    for (const auto& [id, name] : tool_names) names[id] = name;
    j["tool_names"] = std::move(names);
  }
  if (reread) j["reread"] = true;
  return json::compact(j);
}

// Exceptions thrown during the parse become a failure with their message. Otherwise finish turns
// the reader's outcome into the result.
Result<ParseState> ParseState::from_json(std::string_view text) {
  StateReader reader;
  bool ok = false;
  try {
    ok = json::Json::sax_parse(text.begin(), text.end(), &reader);
  } catch (const std::exception& e) {
    return fail(e.what());
  }
  return reader.finish(ok);
}

}  // namespace lumivore_core::adapters
