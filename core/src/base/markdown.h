// Markdown clean-up of AI answers before they are shown.
#pragma once

#include <string>
#include <string_view>

namespace lumivore_core::markdown {

// Moves punctuation that sits just inside a bold span's markers ("**结论：**",
// "**「名字」**") outside them: renderers do not treat such a span as bold
// when CJK punctuation touches the inner side of a closing "**". A text
// without such spans comes back unchanged; so does text that is not valid
// UTF-8. Safe to call from any thread.
std::string tidy(std::string_view text);

}  // namespace lumivore_core::markdown
