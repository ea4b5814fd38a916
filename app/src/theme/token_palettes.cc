/*
 * Builds the light and dark palettes from the design-token JSON, turning a parse failure into an
 * error result. It keeps the compiled-in pair in a function-local static, so the build runs once
 * and later callers share the result.
 */
#include "theme/token_palettes.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace lumivore::theme {

lumivore_core::Result<PalettePair> palettes_from_text(std::string_view json_text) {
  // The only throwing call: the JSON reader.
  nlohmann::json tokens;
  try {
    tokens = nlohmann::json::parse(json_text);
  } catch (const nlohmann::json::exception& e) {
    return lumivore_core::fail(lumivore_core::Error(e.what()).context("design-tokens.json"));
  }
  // Index 0 is light and 1 is dark, the order PalettePair keeps.
  LV_TRY(Palette light, Palette::from_tokens(tokens, 0));
  LV_TRY(Palette dark, Palette::from_tokens(tokens, 1));
  return PalettePair{std::move(light), std::move(dark)};
}

const PalettePair& token_palettes() {
  static const PalettePair pair = [] {
    lumivore_core::Result<PalettePair> built = palettes_from_text(design_tokens_text());
    if (!built) {
      std::fprintf(stderr, "%s\n", built.error().to_string().c_str());
      std::abort();
    }
    return std::move(built).value();
  }();
  return pair;
}

}  // namespace lumivore::theme
