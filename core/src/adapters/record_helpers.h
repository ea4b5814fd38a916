// Small pieces shared by the record readers of the adapters that build a
// delta message by message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "adapters/helpers.h"
#include "base/logjson.h"
#include "model/model.h"

namespace lumivore_core::adapters {

// The member at the end of a path of keys; none when any step is missing
// or not an object.
std::optional<logjson::Value> at(std::optional<logjson::Value> v, std::initializer_list<std::string_view> keys);
std::optional<std::string_view> str_at(std::optional<logjson::Value> v, std::initializer_list<std::string_view> keys);


void push_message(model::FileDelta& delta, std::optional<std::int64_t> ts, model::MsgKind kind,
                  std::optional<std::string> name, std::string text, std::optional<std::string> detail,
                  bool is_error, std::int64_t offset);

}  // namespace lumivore_core::adapters
